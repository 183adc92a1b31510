/*
 * Keeps one factory slot per window kind and turns a kind into a controller on request.
 * Registering fills a slot; making a controller runs its factory or falls back to a titled
 * placeholder window. The slots are shared by the whole program, without a lock.
 */
#include "app/shell/AuxiliaryWindows.h"

#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace norvatek {
namespace {

// One slot per enumerator, DataView (0) to BayesVisualization (4); a sixth without a larger count
// here makes at() throw std::out_of_range.
constexpr std::size_t kWindowKinds = 5;

// Built on the first call, so a registration made during static initialisation also finds the
// array ready.
std::array<AuxiliaryWindowFactory, kWindowKinds>& factories() {
    static std::array<AuxiliaryWindowFactory, kWindowKinds> registered;
    return registered;
}

// The window of a module that has not registered its own controller.
class EmptyWindowController : public AuxiliaryWindowController {
public:
    // The window has no Qt parent, so the unique_ptr alone deletes it.
    explicit EmptyWindowController(const QString& title) : m_window(std::make_unique<QWidget>()) {
        m_window->setWindowTitle(title);
        m_window->setObjectName(QStringLiteral("auxiliaryWindow"));
        auto* layout = new QVBoxLayout(m_window.get());
        layout->addWidget(new QLabel(QObject::tr("This window has no content yet."), m_window.get()));
        m_window->resize(480, 360);
    }
    QWidget* window() override { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
};

}  // namespace

void AuxiliaryWindowController::showWindow(QObject*) {
    QWidget* shown = window();
    if (!shown) return;
    shown->show();
    shown->raise();
    shown->activateWindow();
}

void setAuxiliaryWindowFactory(AuxiliaryWindow which, AuxiliaryWindowFactory factory) {
    factories().at(static_cast<std::size_t>(which)) = std::move(factory);
}

std::unique_ptr<AuxiliaryWindowController> makeAuxiliaryWindowController(AuxiliaryWindow which) {
    const auto& factory = factories().at(static_cast<std::size_t>(which));
    // An empty slot and a factory that returns null both end in the placeholder, so the result is
    // never null.
    if (factory)
        if (auto controller = factory()) return controller;
    return std::make_unique<EmptyWindowController>(auxiliaryWindowTitle(which));
}

QString auxiliaryWindowTitle(AuxiliaryWindow which) {
    switch (which) {
        case AuxiliaryWindow::DataView:
            return QObject::tr("Data View");
        case AuxiliaryWindow::BayesOptions:
            return QObject::tr("Bayes Models Options");
        case AuxiliaryWindow::TextOptions:
            return QObject::tr("Text Analysis Options");
        case AuxiliaryWindow::Visualization:
            return QObject::tr("Sentiment Network");
        case AuxiliaryWindow::BayesVisualization:
            return QObject::tr("Bayes Network");
    }
    return {};
}

}  // namespace norvatek
