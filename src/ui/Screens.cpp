// Every screen of the desktop program by name. A screen that is not listed here is not built yet:
// the menus keep its command disabled.
#include "MainWindow.h"
#include "frmAdministration.h"
#include "frmAssignments.h"
#include "frmBMSettings.h"
#include "frmBridgemate.h"
#include "frmDeal.h"
#include "frmEventDetails.h"
#include "frmEventList.h"
#include "frmEventMenu.h"
#include "frmImportEvent.h"
#include "frmInternet.h"
#include "frmLineup.h"
#include "frmLiveResults.h"
#include "frmMPScale.h"
#include "frmMainMenu.h"
#include "frmMasterpoints.h"
#include "frmMatchResults.h"
#include "frmMembers.h"
#include "frmNames.h"
#include "frmPrinterSettings.h"
#include "frmPrizes.h"
#include "frmProperties.h"
#include "frmReports.h"
#include "frmScores.h"
#include "frmSendMail.h"

namespace kestrova::ui {

template <class T>
static ScreenFactory make() {
    return [](MainWindow& w) -> Screen* { return new T(w); };
}

const std::map<std::string, ScreenFactory>& screenFactories() {
    static const std::map<std::string, ScreenFactory> factories = {
        {"MainMenu", make<frmMainMenu>()},
        {"EventMenu", make<frmEventMenu>()},
        {"EventList", make<frmEventList>()},
        {"EventDetails", make<frmEventDetails>()},
        {"ImportEvent", make<frmImportEvent>()},
        {"MatchResults", make<frmMatchResults>()},
        {"Names", make<frmNames>()},
        {"Lineup", make<frmLineup>()},
        {"Scores", make<frmScores>()},
        {"Assignments", make<frmAssignments>()},
        {"Reports", make<frmReports>()},
        {"PrinterSettings", make<frmPrinterSettings>()},
        {"ImportDeal", make<frmDeal>()},
        {"Administration", make<frmAdministration>()},
        {"PlayerDatabase", make<frmMembers>()},
        {"Internet", make<frmInternet>()},
        {"SendMail", make<frmSendMail>()},
        {"Units", make<frmBridgemate>()},
        {"UnitSettings", make<frmBMSettings>()},
        {"Properties", make<frmProperties>()},
        {"Prizes", make<frmPrizes>()},
        {"MPScale", make<frmMPScale>()},
        {"Masterpoints", make<frmMasterpoints>()},
        {"LiveResults", make<frmLiveResults>()},
        // Screens add their line here, by the names the menus use:
        // EventList, EventDetails, ImportEvent, PlayerDatabase, Masterpoints, Administration,
        // Names, Lineup, Assignments, Scores, MatchResults, Units, Properties, Reports.
    };
    return factories;
}

}  // namespace kestrova::ui
