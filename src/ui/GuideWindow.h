#pragma once
// The director's guide: the Markdown pages shipped with the program (guide.md and the pictures of
// the screens beside it), shown in a window of their own and opened at the section a screen names.
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace kestrova::ui {

class MainWindow;

/// The folders where the guide may be, in the order they are tried, for a program that runs from
/// `programDir`: the installed one (<prefix>/share/kestrova/guide beside <prefix>/bin), then, for a
/// program run from a build folder (the nearest folder above it holding CMakeCache.txt), that build
/// folder's guide/.
QStringList guideFolders(const QString& programDir);

/// The first of `guideFolders` that holds guide.md; empty when none does.
QString findGuideFolder(const QString& programDir);

/// The anchor a heading gets: lower case, punctuation dropped, spaces as hyphens ("Entering scores
/// by keyboard" gives "entering-scores-by-keyboard"), as Markdown readers name them.
QString guideAnchor(const QString& heading);

/// The guide's window: the guide rendered from Markdown, its pictures read from the guide's folder;
/// links to "#anchor" move to that heading.
class GuideWindow : public QWidget {
    Q_OBJECT
  public:
    /// Loads `folder`/guide.md; an empty folder shows where the guide was looked for.
    explicit GuideWindow(const QString& folder, QWidget* parent = nullptr);

    /// Scrolls to the heading whose anchor is `anchor` (empty: the top); false when there is none.
    bool showSection(const QString& anchor);
    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_;
};

/// Shows the program's guide window (one, reused) at `anchor`.
GuideWindow* openGuide(MainWindow& shell, const QString& anchor);

}  // namespace kestrova::ui
