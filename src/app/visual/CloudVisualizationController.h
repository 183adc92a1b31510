#pragma once
// The word-cloud window: the text module's words as a circular word cloud, a square word cloud or a helix
// tag cloud on one layout canvas. The text pane hands it the word counts, its helix layout object and its
// word lists, sets the status to "YES" and asks for a kind; the window draws that cloud once and sets the
// status to "NO", so a repeated request is ignored until the pane asks again. The canvas's layout system
// holds no nodes and settles at once.

#include "app/visual/AtlasCanvasView.h"
#include "graphlayout/WordCloud.h"
#include "graphlayout/ZoridTagCloudView.h"

#include <QMainWindow>

#include <map>
#include <memory>
#include <string>

class QProgressBar;

namespace norvatek {

class QtTextRasterizer;

class CloudVisualizationController : public QMainWindow, public ATDebugRendering {
    Q_OBJECT
public:
    explicit CloudVisualizationController(QWidget* parent = nullptr);
    ~CloudVisualizationController() override;

    void setWordsDictionary(std::map<std::string, long> words) { m_DictionaryWords = std::move(words); }
    void setStatus(const std::string& status) { m_defaultCloudInit = status; }
    const std::string& defaultCloudInit() const { return m_defaultCloudInit; }
    // The text pane's helix layout object, word lists and number of words kept.
    void setM_TagGenerator(std::shared_ptr<ZoridTagCloudView> generator) {
        m_TagGenerator = std::move(generator);
    }
    const std::shared_ptr<ZoridTagCloudView>& m_TagGeneratorObject() const { return m_TagGenerator; }
    void setWordLists(SentimentWordLists lists) { m_WordLists = std::move(lists); }
    void setWordsToKeep(long count) { m_wordsToKeep = count; }

    // Draws the cloud of that kind ("Circular", "Rectangular" or "Helix") when the status is "YES".
    void chooseCloudViewModel(const std::string& kind);
    void wordCloudCircular();
    void wordCloudRectangle();
    void tagCreator();
    static ColorPalette buildRandomColorPalette(long ignored);
    void redraw() override;

    AtlasCanvasView* canvas() const { return m_tagsViewer; }
    const std::shared_ptr<ATSystem>& system() const { return m_system; }
    QProgressBar* loadDataProgress() const { return m_loadDataProgress; }
    // The size of the last word cloud drawn.
    double lastCloudSize() const { return m_lastCloudSize; }

private:
    void drawWordCloud(double size, int mode, std::shared_ptr<Background> background,
                       const ColorPalette* palette);
    std::vector<WordFrequency> sortedWords() const;

    AtlasCanvasView* m_tagsViewer = nullptr;
    QProgressBar* m_loadDataProgress = nullptr;
    std::shared_ptr<ATSystem> m_system;
    std::unique_ptr<QtTextRasterizer> m_rasterizer;
    std::map<std::string, long> m_DictionaryWords;
    std::string m_defaultCloudInit;
    std::shared_ptr<ZoridTagCloudView> m_TagGenerator;
    SentimentWordLists m_WordLists;
    long m_wordsToKeep = 0;
    double m_lastCloudSize = 0.0;
};

}  // namespace norvatek
