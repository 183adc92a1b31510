// Turns the handbook sources (HTML, one file per document) into the PDF documents the application opens
// and copies: norvatek_handbook_pdf <source folder> <output folder>. Run at build time.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>

namespace {

// Works through the HTML sources in name order, handing each to writePdf, which asks titleOf for
// the document title, lays out the text and swaps the finished PDF into place. The first failure
// ends the run with exit code 1, and PDFs finished before it stay in the output folder.
QString titleOf(const QString& html, const QString& fallback) {
    static const QRegularExpression title(
        QStringLiteral("<title>(.*?)</title>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto match = title.match(html);
    return match.hasMatch() ? match.captured(1).trimmed() : fallback;
}

// Writes beside the target and renames, so a failed run never leaves a partial document that looks done.
bool writePdf(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "handbook: cannot read %s\n", qPrintable(sourcePath));
        return false;
    }
    const QString html = QString::fromUtf8(source.readAll());
    const QString partial = targetPath + QStringLiteral(".part");
    {
        // The enclosing block matters: the writer completes and closes its file on destruction,
        // which has to happen before the rename below.
        QPdfWriter writer(partial);
        writer.setTitle(titleOf(html, QFileInfo(sourcePath).baseName()));
        writer.setCreator(QStringLiteral("Norvatek"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        QTextDocument document;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10.5);
        document.setDefaultFont(font);
        // Must precede setHtml, since a default style sheet affects only HTML set after it.
        document.setDefaultStyleSheet(QStringLiteral(
            "h1 { color: #1f4e79; } h2 { color: #1f4e79; margin-top: 14px; } td, th { padding: 3px 6px; }"));
        document.setHtml(html);
        document.print(&writer);
    }
    // QFile::rename refuses to overwrite, so an earlier PDF has to go first. The result is ignored
    // because a first run has nothing to remove; a target that cannot be removed makes the rename
    // fail instead.
    QFile::remove(targetPath);
    if (!QFile::rename(partial, targetPath)) {
        std::fprintf(stderr, "handbook: cannot write %s\n", qPrintable(targetPath));
        QFile::remove(partial);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts and text layout need this object. It also takes Qt's own options out of argc, so the
    // count below sees only the remaining arguments.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <output folder>\n", argv[0]);
        return 2;
    }
    const QDir sources(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    if (!QDir().mkpath(output.absolutePath())) {
        std::fprintf(stderr, "handbook: cannot create %s\n", argv[2]);
        return 1;
    }
    const QStringList names = sources.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    // A missing source folder also gives an empty list, so a mistyped path ends here.
    if (names.isEmpty()) {
        std::fprintf(stderr, "handbook: no sources in %s\n", argv[1]);
        return 1;
    }
    for (const QString& name : names) {
        // Only the last suffix is dropped: "guide.v2.html" becomes "guide.v2.pdf".
        const QString target = output.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".pdf"));
        if (!writePdf(sources.filePath(name), target)) return 1;
    }
    return 0;
}
