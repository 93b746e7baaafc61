/*
 * Builds the player database screen and the update of one player from the NBO member list.
 * updatePlayerFromList reads the player's record, downloads the list file only when it is missing,
 * turns its text into candidates and shows them in UpdatePlayerDialog, then saves the chosen row
 * through saveCandidate. The screen's constructor lays out the file path, entry count, NBO combo,
 * warning label and three tabs, wires the tabs' callbacks, then runs nboChosen, fillEvents,
 * checkListDate and the list's load in that order. checkListDate runs a background thread that the
 * destructor waits for.
 */
#include "PlayerDatabaseScreen.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "Asking.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "PlayerEventsTab.h"
#include "PlayerListTab.h"
#include "PlayerSettingsTab.h"
#include "Widgets.h"
#include "World.h"
#include "app/SettingKeys.h"
#include "app/Startup.h"
#include "app/TextUtil.h"
#include "players/NboList.h"
#include "players/PlayerDatabase.h"

namespace kestrova::ui {

namespace fs = std::filesystem;
using players::MemberRecord;

namespace {

/// "Update Player Details": the candidates of the member list for one player.
class UpdatePlayerDialog : public QDialog {
  public:
    // CancelThis is also the result when the dialog is closed without a button, because run maps
    // any exec that is not accepted to it.
    enum Result { Save, CancelThis, CancelAll };
    UpdatePlayerDialog(const std::string& nbo, const MemberRecord& r,
                       const std::vector<players::Candidate>& c, QWidget* parent)
        : QDialog(parent) {
        setWindowTitle("Update Player Details");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(q(players::candidatesHeading(r, nbo))));
        table_ = makeTable("candidateTable", {"Forename", "Surname", q(nbo + " No."), "County", "Town",
                                              "Rank", "Match", "Code"});
        table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table_->setSelectionBehavior(QAbstractItemView::SelectRows);
        table_->setRowCount(static_cast<int>(c.size()));
        for (int i = 0; i < static_cast<int>(c.size()); ++i) {
            const auto& x = c[static_cast<size_t>(i)];
            // Numbers longer than six characters show only their last six, so "12345678" is shown
            // as "345678".
            const std::string shortNo = x.number.size() > 6 ? x.number.substr(x.number.size() - 6) : x.number;
            int col = 0;
            for (const std::string& v : {x.first, x.surname, shortNo, x.county, x.town, x.rankTitle,
                                         std::to_string(x.matchType), std::to_string(x.rankCode)})
                table_->setItem(i, col++, new QTableWidgetItem(q(v)));
        }
        // The first candidate starts selected, so chosen() is 0 unless the user picks another row;
        // with no candidates no row is current and chosen() returns -1.
        table_->selectRow(0);
        layout->addWidget(table_, 1);
        auto* buttons = new QHBoxLayout;
        // Every button stores its Result and then accepts, so exec returns Accepted for all three
        // and run tells them apart by result_.
        auto add = [&](const QString& text, Result result) {
            auto* b = new QPushButton(text);
            buttons->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, result] {
                result_ = result;
                accept();
            });
        };
        add(q("Save Details in Player Database? \n(" + nbo + " No, MP Rank, County, NGS)"), Save);
        add("Cancel This Update", CancelThis);
        add("Cancel All Updates", CancelAll);
        layout->addLayout(buttons);
        resize(800, 400);
    }
    Result run() {
        if (exec() != QDialog::Accepted) return CancelThis;
        return result_;
    }
    int chosen() const { return table_->currentRow(); }

  private:
    QTableWidget* table_;
    Result result_ = CancelThis;
};

}  // namespace

PlayerUpdate updatePlayerFromList(MainWindow& shell, QWidget* parent, int pid, int* savedPid) {
    World& w = shell.world();
    auto& ctx = w.ctx();
    auto& p = shell.prompter();
    // The out-id is set to the incoming pid first, so every Cancelled return leaves the caller
    // with the player's id unchanged.
    if (savedPid) *savedPid = pid;
    auto r = w.members().readRecord(pid);
    if (!r) return PlayerUpdate::Cancelled;
    // The list is downloaded only when its file is missing; after a successful download the
    // world's names are invalidated.
    if (!fs::exists(ctx.nboListFile)) {
        const app::Outcome o = runAsking(p, [&](const app::Answers& a) {
            return players::downloadNBOList(ctx, ctx.nbo, ctx.nboListFile, a);
        });
        o.show(p);  // the refusal, or the WBU list that failed
        if (!o) return PlayerUpdate::Cancelled;
        w.names().invalidate();
    }
    const auto candidates = players::candidatesFor(ctx.nbo, *r, players::readText(ctx.nboListFile));
    // A failed candidate list carries a refusal, which is shown and treated as a plain cancel
    // rather than CancelAll.
    if (!candidates) {
        candidates.refusal().show(p);
        return PlayerUpdate::Cancelled;
    }
    UpdatePlayerDialog dialog(ctx.nbo, *r, *candidates, parent);
    const auto result = dialog.run();
    if (result == UpdatePlayerDialog::CancelAll) return PlayerUpdate::CancelAll;
    // Save with no current row, as when there are no candidates, counts as Cancelled.
    if (result != UpdatePlayerDialog::Save || dialog.chosen() < 0) return PlayerUpdate::Cancelled;
    players::GradeService grades(ctx.settings);
    // Offers four options and returns the index chosen only when the chooser's run returns 1; any
    // other ending gives 0.
    auto choose = [parent](const std::string& h1, const std::string& h2,
                           const std::array<std::string, 4>& o) {
        OptionChooser c(q(h1), q(h2), {q(o[0]), q(o[1]), q(o[2]), q(o[3])}, parent);
        return c.run() == 1 ? c.chosen() : 0;
    };
    const app::Told saved = runAsking(p, [&](const app::Answers& a) {
        return players::saveCandidate(ctx, w.members(), r->PID,
                                      (*candidates)[static_cast<size_t>(dialog.chosen())],
                                      ctx.nbo == "EBU" ? &grades : nullptr, choose, a);
    });
    // The messages are shown before the outcome is checked, so they appear even when the save
    // fails.
    for (const app::Outcome& m : saved.messages) m.show(p);
    const app::Outcome& o = saved.outcome;
    if (!o) {
        o.show(p);
        return PlayerUpdate::Cancelled;
    }
    // A successful outcome's message is read as the player's new id; "1234" gives 1234, and text
    // that is not a number keeps pid.
    if (savedPid) *savedPid = static_cast<int>(app::parseInt(o.message).value_or(pid));
    return PlayerUpdate::Saved;
}

PlayerDatabaseScreen::~PlayerDatabaseScreen() {
    // The thread's lambda captures this, so the screen waits for it; the QPointer is null once the
    // finished thread has deleted itself, and then there is nothing to wait for.
    if (listCheck_) listCheck_->wait();
}

QTableView* PlayerDatabaseScreen::list() const { return players_->list(); }
int PlayerDatabaseScreen::listedPid(int row) const { return players_->listedPid(row); }
bool PlayerDatabaseScreen::lookupReady() { return players_->lookupReady(); }
QTableWidget* PlayerDatabaseScreen::details() const { return players_->details(); }
QLineEdit* PlayerDatabaseScreen::search() const { return players_->search(); }
int PlayerDatabaseScreen::shownPid() const { return players_->shownPid(); }
void PlayerDatabaseScreen::fillList() { players_->fillList(); }
void PlayerDatabaseScreen::showPlayer(int pid) { players_->showPlayer(pid); }

QPushButton* PlayerDatabaseScreen::button(const char* objectName) const {
    return findChild<QPushButton*>(objectName);
}

void PlayerDatabaseScreen::checkListDate() {
    auto& ctx = world().ctx();
    // The published-date check runs only when the NBO code is "EBU".
    if (ctx.nbo != "EBU") return;
    // Everything the check needs is read here: the thread touches nothing of the screen's world.
    const std::string address = players::memberListAddress(ctx.settings, "EBU");
    net::Options options = players::serviceOptions(ctx.settings);
    // The service's timeouts are capped at 5 s to connect and 10 s in total, so a slow site ends
    // the check soon.
    options.connectTimeout = std::min(options.connectTimeout, std::chrono::milliseconds(5000));
    options.totalTimeout = std::min(options.totalTimeout, std::chrono::milliseconds(10000));
    const std::string downloaded = app::read(ctx.settings, app::settings::kEbuListPublished);
    // The lambda captures copies of the address, options and downloaded time, which were all read
    // before the thread starts.
    listCheck_ = QThread::create([this, address, options, downloaded] {
        std::vector<std::string> lines;
        try {
            if (auto published = players::publishedListTime(net::Client(options), address))
                lines = players::listOutOfDateWarning(downloaded, *published);
        } catch (const net::TransferError&) {
            // No connection to the list's site: nothing to warn of.
        }
        // The result is posted back as a queued call, so the label is set on the GUI thread; an
        // empty list of lines clears the label and hides it.
        QMetaObject::invokeMethod(
            this,
            [this, lines] {
                QStringList text;
                for (const auto& l : lines) text << q(l);
                listWarning_->setText(text.join("\n"));
                listWarning_->setVisible(!lines.empty());
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself when it finishes, which makes listCheck_ null.
    connect(listCheck_, &QThread::finished, listCheck_, &QObject::deleteLater);
    listCheck_->start();
}

PlayerDatabaseScreen::PlayerDatabaseScreen(MainWindow& shell) : Screen(shell, "frmMembers") {
    setGuideSection("the-player-database");
    setScalesOnResize(false);
    auto& ctx = world().ctx();
    world().members().setNbo(ctx.nbo);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    path_ = new QLabel;
    path_->setObjectName("membersFileLabel");
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    count_ = new QLabel;
    count_->setObjectName("entriesLabel");
    nbo_ = new QComboBox;
    nbo_->setObjectName("nboCombo");
    // Each item shows "name (code)" and keeps the code as its data, which nboChosen reads back.
    for (auto& n : players::nboChoices()) nbo_->addItem(QString("%1 (%2)").arg(n.name, n.code), n.code);
    top->addWidget(new QLabel("Members File"));
    top->addWidget(path_, 1);
    top->addWidget(count_);
    top->addWidget(nbo_);
    layout->addLayout(top);
    listWarning_ = new QLabel;
    listWarning_->setObjectName("listWarningLabel");
    listWarning_->setStyleSheet("color: #b00000; font-weight: bold;");
    listWarning_->hide();
    layout->addWidget(listWarning_);

    auto* tabs = new QTabWidget;
    tabs->setObjectName("membersTabs");
    layout->addWidget(tabs, 1);

    settings_ = new PlayerSettingsTab(*this);
    players_ = new PlayerListTab(*this, *settings_);
    tabs->addTab(players_, "Players");
    tabs->addTab(settings_, "Settings");
    events_ = new PlayerEventsTab(*this);
    tabs->addTab(events_, "Events");

    players_->onCountsChanged = [this] { refreshCounts(); };
    players_->onListDownloaded = [this] { listWarning_->hide(); };
    players_->onReturn = [this] { returnClicked(); };

    connect(nbo_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // filling_ keeps this handler quiet while the constructor sets the starting index, so
        // nboChosen runs only once, inside Form_Load.
        if (!filling_) guarded("cboNBO_Click", [&] { nboChosen(i); });
    });

    filling_ = true;
    int nboIndex = nbo_->findData(q(ctx.nbo));
    // An NBO code not found among the choices falls back to the first entry.
    nbo_->setCurrentIndex(nboIndex < 0 ? 0 : nboIndex);
    filling_ = false;
    guarded("Form_Load", [&] {
        // nboChosen comes first because it stores the code in the context, and checkListDate and
        // the tabs read that code.
        nboChosen(nbo_->currentIndex());
        events_->fillEvents();
        checkListDate();
        players_->load();
    });
}

// Pushes the chosen code into the context, its list file, the saved setting and the members file,
// invalidates the names, and relabels each tab.
void PlayerDatabaseScreen::nboChosen(int index) {
    auto& ctx = world().ctx();
    const std::string code = nbo_->itemData(index).toString().toStdString();
    ctx.nbo = code;
    ctx.nboListFile = app::nboListFileFor(code);
    app::write(ctx.settings, app::settings::kNationalOrganisation, code);
    world().members().setNbo(code);
    world().names().invalidate();
    const auto& titles = players::rankTitles(code);
    players_->showNbo(code, titles);
    settings_->showNbo(code, titles);
    events_->showNbo(q(code));
    refreshCounts();
}

void PlayerDatabaseScreen::refreshCounts() {
    path_->setText(q(world().members().path().string()));
    count_->setText(QString("%1 Entries").arg(players_->entries()));
}

void PlayerDatabaseScreen::returnClicked() {
    players_->leaveEdited();
    settings_->save();
    world().names().invalidate();
    // The return factory is moved out and cleared, so it is used once; with none, or when opening
    // it fails, the main menu is shown.
    const ScreenFactory back = std::move(this->shell().run().playerDatabaseReturn);
    this->shell().run().playerDatabaseReturn = nullptr;
    if (!back || !shell().openScreen(back, "PlayerDatabaseScreen")) shell().showMainMenu();
}

}  // namespace kestrova::ui
