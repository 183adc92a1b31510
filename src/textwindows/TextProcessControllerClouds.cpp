// The text panel's pictures after a run: the dispatcher that draws the word cloud (in the panel or in the
// cloud window), then the word-frequency chart and the sentiment table, and the chart's choice of words.

#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"
#include "textwindows/CloudMessages.h"
#include "textwindows/FieldNumbers.h"
#include "textwindows/TextProcessController.h"

#include <nlohmann/json.hpp>

namespace norvatek {

void TextProcessController::chooseCloud() {
    m_defaultCloudInit = "YES";
    chooseCloudViewModel();
}

void TextProcessController::chooseSite() {
    m_defaultChartInit = "YES";
    chooseCloudViewModel();
}

void TextProcessController::chooseSentiment() {
    m_defaultChartInit = "YES";
    chooseCloudViewModel();
}

void TextProcessController::chooseCloudViewModel() {
    if (m_defaultCloudInit == "YES") {
        // The alert asks for patience: the status line says what is being done meanwhile (it was empty).
        platform::setMessage(textwindow::kCreatingCloudStatus);
        platform::alert(textwindow::kCreatingCloudTitle, textwindow::kCreatingCloudText);
        const std::string shape = control("textCloudViewModel").selectedTitle();
        if (control("show_CloudInWindowButton").on) {
            // The window names the number of words to keep: a field that holds no such number is refused,
            // and the cloud stays to be drawn.
            const std::string& typed = control("wordToKeepField").text;
            const auto keep = textwindow::wholeFieldCount(typed);
            if (!keep) {
                platform::alert(textwindow::kWordsToKeepTitle,
                                platform::stringWithFormat(textwindow::kWordsToKeepText, typed));
                platform::clearMessage(textwindow::kCloudsNotDrawnStatus);
                return;
            }
            if (m_view.showCloudWindow) m_view.showCloudWindow(shape, *keep);
            platform::alert(textwindow::kCloudReadyTitle, textwindow::kCloudReadyText);
        } else if (m_view.drawCloud) {
            m_view.drawCloud(shape);
        }
        m_defaultCloudInit = "NO";
    }
    plotFrequency();
    m_defaultChartInit = "NO";
    if (m_netDict->contains("sentiment") && m_view.drawSentimentTable)
        m_view.drawSentimentTable(m_frequencyChart.m_SitesPointsValues);
    // What a cloud's build said last (how many words it placed, or where it was stopped) stays.
    if (platform::statusMessageBusy() && platform::currentStatusMessage() == textwindow::kCreatingCloudStatus)
        platform::clearMessage(textwindow::kCloudsDrawnStatus);
}

void TextProcessController::plotFrequency() {
    // The class loop runs over the classes the last run counted words for ("0", "1", ...).
    long classes = 0;
    while (m_probOfWordGivenClass->contains(std::to_string(classes))) ++classes;
    FrequencyChartInput input;
    input.measure = control("textCloudViewSentiment").selectedTitle();
    input.site = control("textCloudViewSite").selectedTitle();
    input.words = &m_dictionaryOfWords;
    input.netDict = &m_netDict.get();
    input.probOfWordGivenClass = &m_probOfWordGivenClass.get();
    input.numClasses = classes;
    input.posVector = &m_posVector;
    input.negVector = &m_negVector;
    m_frequencyChart = frequencyChartData(input);
    if (m_frequencyChart.selectedWords.empty()) {
        platform::alert(textwindow::kMissingTagsTitle, textwindow::kMissingTagsText);
        return;
    }
    if (m_view.drawFrequencyChart) m_view.drawFrequencyChart(m_defaultChartInit == "YES");
}

}  // namespace norvatek
