/*
 * Builds the Settings tab from the saved settings, refills its rank choices for an NBO through
 * showNbo, and writes the choices back through save. The constructor reads the club number and
 * results-page club code under the program's own scope, and the check boxes from the shared
 * settings. The rank combos stay empty until showNbo gives them the NBO's titles; until then their
 * current index is -1, which save would store as a rank level. The two passwords are read back
 * only through clubPassword and bridgeWebsAccount, and save never writes them.
 */
#include "PlayerSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "World.h"
#include "app/SettingKeys.h"
#include "app/TextUtil.h"
#include "players/PlayerDatabase.h"

namespace kestrova::ui {

PlayerSettingsTab::PlayerSettingsTab(Screen& screen) : ScreenTab(screen) {
    auto& ctx = world().ctx();
    auto* sv = new QVBoxLayout(this);
    auto* strat = new QGroupBox("Stratification Level");
    auto* sg = new QGridLayout(strat);
    byRank_ = new QRadioButton("Strat Level by Rank");
    byRank_->setObjectName("byRankOption");
    byGrade_ = new QRadioButton("Strat Level by Grade");
    byGrade_->setObjectName("byGradeOption");
    sg->addWidget(new QLabel("A  All Players"), 0, 0);
    sg->addWidget(byRank_, 0, 1);
    sg->addWidget(byGrade_, 0, 2);
    const char* levels[] = {"B", "C", "D"};
    // Grid rows 1 to 3 are levels B, C and D; row 0 holds level A, which covers all players and
    // takes no threshold. Each level gets a rank combo, filled later by showNbo, and a grade
    // combo, filled here.
    for (int i = 0; i < 3; ++i) {
        sg->addWidget(new QLabel(levels[i]), i + 1, 0);
        rankThresholds_[static_cast<size_t>(i)] = new QComboBox;
        rankThresholds_[static_cast<size_t>(i)]->setObjectName(QString("strat%1Combo").arg(levels[i]));
        gradeThresholds_[static_cast<size_t>(i)] = new QComboBox;
        gradeThresholds_[static_cast<size_t>(i)]->setObjectName(QString("gradeBand%1Combo").arg(levels[i]));
        // Bands 1 to 16 fill indexes 0 to 15, and save stores the index, so band b is kept as b-1:
        // band 3 is stored as 2.
        for (int b = 1; b <= 16; ++b)
            gradeThresholds_[static_cast<size_t>(i)]->addItem(q(players::gradeBandLabel(b)));
        sg->addWidget(new QLabel(" Below Masterpoint Rank"), i + 1, 1);
        sg->addWidget(rankThresholds_[static_cast<size_t>(i)], i + 1, 2);
        sg->addWidget(new QLabel("Below Grade"), i + 1, 3);
        sg->addWidget(gradeThresholds_[static_cast<size_t>(i)], i + 1, 4);
    }
    sv->addWidget(strat);
    auto* club = new QGroupBox("Club Members Only");
    auto* cg = new QHBoxLayout(club);
    clubNumber_ =
        new QLineEdit(q(app::read(ctx.settings, ctx.programApp(), app::settings::kClubMembershipId)));
    clubNumber_->setObjectName("clubNumberEdit");
    // A stored membership number longer than 8 characters is shown cut to its first 8, and save
    // would write back the shortened text.
    clubNumber_->setMaxLength(8);
    // The password is kept for this run only: it is never written to the settings.
    clubPassword_ = new QLineEdit;
    clubPassword_->setObjectName("clubPasswordEdit");
    clubPassword_->setMaxLength(15);
    clubPassword_->setEchoMode(QLineEdit::Password);
    cg->addWidget(new QLabel("Club Number"));
    cg->addWidget(clubNumber_);
    cg->addWidget(new QLabel("Password"));
    cg->addWidget(clubPassword_);
    sv->addWidget(club);
    // The results pages' club code is kept with the club's details; the password is kept for this run
    // only.
    auto* webs = new QGroupBox("BridgeWebs");
    auto* wg = new QHBoxLayout(webs);
    bridgeWebsClub_ = new QLineEdit(
        q(app::read(ctx.settings, ctx.programApp(), app::settings::kLastClubDetails.bridgeWebsClub)));
    bridgeWebsClub_->setObjectName("bridgeWebsClubEdit");
    bridgeWebsPassword_ = new QLineEdit;
    bridgeWebsPassword_->setObjectName("bridgeWebsPasswordEdit");
    bridgeWebsPassword_->setEchoMode(QLineEdit::Password);
    wg->addWidget(new QLabel("Club Code"));
    wg->addWidget(bridgeWebsClub_);
    wg->addWidget(new QLabel("Password"));
    wg->addWidget(bridgeWebsPassword_);
    sv->addWidget(webs);
    // Each call appends its box to sv, so the order of the calls below is the top-to-bottom order
    // on the tab.
    auto check = [&](const char* text, const char* name, bool on) {
        auto* c = new QCheckBox(text);
        c->setObjectName(name);
        c->setChecked(on);
        sv->addWidget(c);
        return c;
    };
    const auto& st = ctx.settings;
    // This box is read here by its own key but written in save through StratSettings, unlike the
    // other four boxes, which save writes directly.
    setHandicaps_ = check("Handicaps by Grade (-6 to 6)", "setHandicapsCheck",
                          app::read(st, app::settings::kSetHandicaps));
    omitNonMembers_ = check("Omit Players marked as NonMember", "omitNonMembersCheck",
                            app::read(st, app::settings::kOmitNonMembers));
    clubOnly_ = check("Club Members Only (uses above Club Number / Password)", "clubOnlyCheck",
                      app::read(st, app::settings::kClubMembersOnly));
    reportOnly_ = check("Non-Interactive - Only show Final Report", "reportOnlyCheck",
                        app::read(st, app::settings::kReportChangesOnly));
    pidCheck_ = check("Disable PID check", "pidCheckCheck", app::read(st, app::settings::kPidCheckOff));
    sv->addStretch();
}

// Every call clears and refills the rank combos, so switching NBO never leaves the previous NBO's
// titles behind.
void PlayerSettingsTab::showNbo(const std::string& code, const std::vector<std::string>& titles) {
    const players::StratSettings strat = players::StratSettings::load(world().ctx().settings, code);
    const int rankValues[3] = {strat.stratB, strat.stratC, strat.stratD};
    const int gradeValues[3] = {strat.gradeBandB, strat.gradeBandC, strat.gradeBandD};
    for (size_t i = 0; i < 3; ++i) {
        rankThresholds_[i]->clear();
        for (auto& t : titles) rankThresholds_[i]->addItem(q(t));
        rankThresholds_[i]->setCurrentIndex(
            rankValues[i] >= 0 && rankValues[i] < static_cast<int>(titles.size()) ? rankValues[i] : 0);
        // Grade values are clamped to the 16 bands: 20 selects index 15 and -2 selects index 0.
        gradeThresholds_[i]->setCurrentIndex(std::clamp(gradeValues[i], 0, 15));
    }
    // Both buttons are set explicitly, so the shown choice follows the stored value whichever
    // button was checked before.
    byGrade_->setChecked(strat.byGrade);
    byRank_->setChecked(!strat.byGrade);
}

std::string PlayerSettingsTab::clubPassword() const { return clubPassword_->text().toStdString(); }

publish::BridgeWebsAccount PlayerSettingsTab::bridgeWebsAccount() const {
    // Both values are trimmed, so spaces typed around the code or password are dropped before use.
    return {app::trim(bridgeWebsClub_->text().toStdString()),
            app::trim(bridgeWebsPassword_->text().toStdString())};
}

void PlayerSettingsTab::save() {
    auto& ctx = world().ctx();
    auto& st = ctx.settings;
    // Loading first keeps any stored fields that this tab does not show. The levels are saved
    // under ctx.nbo, so the combos should have been filled by showNbo for that same NBO.
    players::StratSettings strat = players::StratSettings::load(st, ctx.nbo);
    strat.byGrade = byGrade_->isChecked();
    strat.stratB = rankThresholds_[0]->currentIndex();
    strat.stratC = rankThresholds_[1]->currentIndex();
    strat.stratD = rankThresholds_[2]->currentIndex();
    strat.gradeBandB = gradeThresholds_[0]->currentIndex();
    strat.gradeBandC = gradeThresholds_[1]->currentIndex();
    strat.gradeBandD = gradeThresholds_[2]->currentIndex();
    strat.setHandicaps = setHandicaps_->isChecked();
    strat.save(st);
    // Trimmed and written under the program's scope, the same place the constructor reads it from.
    app::write(st, ctx.programApp(), app::settings::kClubMembershipId,
               app::trim(clubNumber_->text().toStdString()));
    app::write(st, app::settings::kOmitNonMembers, omitNonMembers_->isChecked());
    app::write(st, app::settings::kClubMembersOnly, clubOnly_->isChecked());
    app::write(st, app::settings::kReportChangesOnly, reportOnly_->isChecked());
    app::write(st, app::settings::kPidCheckOff, pidCheck_->isChecked());
}

}  // namespace kestrova::ui
