/*
 * Finds the Markdown guide, either beside the installed program or in a build tree above it, and
 * renders it in a QTextBrowser window. After loading, every heading becomes a named anchor and
 * wide pictures are scaled down to kPictureWidth. showSection uses the same guideAnchor naming to
 * find a heading before it scrolls. openGuide reuses the shell's single guideWindow child, so the
 * guide folder is looked up only when that window is first created.
 */
#include "GuideWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <vector>

#include "MainWindow.h"

namespace kestrova::ui {

namespace {
// Pictures wider than this are shown scaled down to it, so the text beside them stays readable.
constexpr int kPictureWidth = 760;
// The loop checks programDir and then up to three folders above it, and it stops early at the root
// of the file system.
constexpr int kBuildFolderDepth = 4;
}  // namespace

QStringList guideFolders(const QString& programDir) {
    QStringList folders;
    QDir dir(programDir);
    // The installed location is always listed first, whether or not it exists.
    folders << QDir::cleanPath(dir.filePath("../share/kestrova/guide"));
    QDir up(programDir);
    for (int i = 0; i < kBuildFolderDepth; ++i) {
        if (up.exists("CMakeCache.txt")) {
            folders << QDir::cleanPath(up.filePath("guide"));
            break;
        }
        if (!up.cdUp()) break;
    }
    return folders;
}

QString findGuideFolder(const QString& programDir) {
    for (const QString& f : guideFolders(programDir))
        if (QFileInfo::exists(f + "/guide.md")) return f;
    return {};
}

QString guideAnchor(const QString& heading) {
    QString anchor;
    // For example, "  Scores: by Team" becomes "scores: by team" after trimming and lowering, then
    // "scores-by-team". Tabs and other punctuation are dropped, and each space gives its own
    // hyphen.
    for (QChar c : heading.trimmed().toLower()) {
        if (c.isLetterOrNumber() || c == '-' || c == '_')
            anchor += c;
        else if (c == ' ')
            anchor += '-';
    }
    return anchor;
}

GuideWindow::GuideWindow(const QString& folder, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("guideWindow");
    setWindowTitle("Director's Guide");
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser;
    browser_->setObjectName("guideBrowser");
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    resize(900, 700);

    QFile file(folder + "/guide.md");
    // An empty folder is tested first, so no file open is attempted for "/guide.md".
    if (folder.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        browser_->setPlainText("The guide was not found. It is looked for in:\n" +
                               guideFolders(QCoreApplication::applicationDirPath()).join("\n"));
        return;
    }
    // Relative picture names in the Markdown resolve against the guide folder.
    browser_->setSearchPaths({folder});
    browser_->setMarkdown(QString::fromUtf8(file.readAll()));

    // Headings become anchors, so links to "#anchor" and the screens' sections find them; wide
    // pictures are scaled to the page.
    QTextDocument* doc = browser_->document();
    // The changes are gathered first and applied after the walk, so the document is not
    // reformatted while its blocks and fragments are being iterated.
    struct Change {
        int from, to;
        QTextCharFormat format;
        bool merge;
    };
    std::vector<Change> changes;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0) {
            QTextCharFormat f;
            f.setAnchor(true);
            f.setAnchorNames({guideAnchor(b.text())});
            // The range ends one before the block's end, which leaves out the block separator.
            // Merging keeps the heading's own character formatting.
            changes.push_back({b.position(), b.position() + b.length() - 1, f, true});
            continue;
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment frag = it.fragment();
            if (!frag.charFormat().isImageFormat()) continue;
            QTextImageFormat img = frag.charFormat().toImageFormat();
            QSize size = QImageReader(folder + "/" + img.name()).size();
            // A picture that cannot be read, or that is at most 760 wide, is left alone. For
            // example, 1520x600 becomes 760 wide and 600*760/1520 = 300 high.
            if (!size.isValid() || size.width() <= kPictureWidth) continue;
            img.setWidth(kPictureWidth);
            img.setHeight(double(size.height()) * kPictureWidth / size.width());
            changes.push_back({frag.position(), frag.position() + frag.length(), img, false});
        }
    }
    for (const Change& ch : changes) {
        QTextCursor c(doc);
        c.setPosition(ch.from);
        c.setPosition(ch.to, QTextCursor::KeepAnchor);
        if (ch.merge)
            c.mergeCharFormat(ch.format);
        else
            c.setCharFormat(ch.format);
    }
}

bool GuideWindow::showSection(const QString& anchor) {
    // An empty anchor means the top of the guide, and it always succeeds.
    if (anchor.isEmpty()) {
        browser_->moveCursor(QTextCursor::Start);
        browser_->ensureCursorVisible();
        return true;
    }
    // The heading is searched for here because scrollToAnchor gives no result to check.
    for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() > 0 && guideAnchor(b.text()) == anchor) {
            browser_->scrollToAnchor(anchor);
            return true;
        }
    }
    return false;
}

GuideWindow* openGuide(MainWindow& shell, const QString& anchor) {
    auto* guide = shell.findChild<GuideWindow*>("guideWindow", Qt::FindDirectChildrenOnly);
    if (!guide) guide = new GuideWindow(findGuideFolder(QCoreApplication::applicationDirPath()), &shell);
    guide->show();
    guide->raise();
    guide->activateWindow();
    // When the anchor names no heading, the guide is shown at its top instead.
    if (!guide->showSection(anchor)) guide->showSection({});
    return guide;
}

}  // namespace kestrova::ui
