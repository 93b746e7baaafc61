// publish: an event's results for the outside world from the command line: the results interchange
// file and the national organisation's file, the club's results pages, the self-scrolling page, file
// uploads and mail. Each prints what it wrote or sent and where, and is refused with the reason on any
// failure.
#include <memory>

#include "Cli.h"
#include "app/TextUtil.h"
#include "publish/Usebio.h"

namespace kestrova::cli {

namespace {

struct UsebioFlags {
    std::string slot, session, version = "1.2", out;
    bool pianola = false;
};

void printUsebio(Env& env, const publish::UsebioResult& r) {
    env.out << "Wrote " << r.path.string() << "\n";
    if (!r.reportPath.empty()) env.out << "Report " << r.reportPath.string() << "\n";
    if (r.unmatched > 0) env.out << r.unmatched << " players without an NBO number\n";
    if (!r.warning.empty()) env.err << r.warning << "\n";
}

publish::UsebioResult runUsebio(Env& env, int slot, const publish::UsebioRequest& req) {
    auto& e = openEvent(env, slot);
    if (e.EventKind == events::kKindCreated)
        throw Refused("Event " + std::to_string(slot) + " has no movement yet");
    World& w = env.world();
    reports::ReportSources src{w.ctx(), w.store(), w.standings(), w.names(), slot};
    auto r = publish::writeUsebio(src, w.eventCodes(), req);
    if (!r) throw Refused(r.refusal().message);
    return *r;
}

}  // namespace

void registerPublishCommands(CLI::App& app, Env& env) {
    auto* publish = app.add_subcommand("publish",
                                       "Publish an event's results: files for the national organisation "
                                       "and results services, the club's results pages, uploads and mail");
    publish->require_subcommand(1);
    {
        auto* cmd =
            publish->add_subcommand("usebio", "Write the results interchange file (USEBIO) of an event");
        auto f = std::make_shared<UsebioFlags>();
        cmd->add_option("SLOT", f->slot, "The event")->required();
        cmd->add_option("--session", f->session, "One session of a multi-session event");
        cmd->add_flag("--pianola", f->pianola, "The file for the Pianola results service");
        cmd->add_option("--version", f->version, "1.1 or 1.2 (default 1.2)")
            ->check(CLI::IsMember({"1.1", "1.2"}));
        cmd->add_option("--out", f->out, "The file to write (default: the standard name in the XML folder)")
            ->check(notEmpty());
        cmd->callback([&env, f] {
            const int s = slotArg(f->slot);
            publish::UsebioRequest req;
            if (!f->session.empty()) req.session = intArg(f->session, "SESSION", 1, events::kMaxRounds);
            if (req.session > 0 && f->pianola)
                throw Refused("--pianola writes every session: leave --session out");
            req.pianola = f->pianola;
            req.version12 = f->version == "1.2";
            req.out = f->out;
            req.keepReport = false;
            printUsebio(env, runUsebio(env, s, req));
        });
    }
    {
        auto* cmd = publish->add_subcommand(
            "nbo",
            "Write the national organisation's results file of an event, with the report of what went in");
        auto slot = std::make_shared<std::string>();
        cmd->add_option("SLOT", *slot, "The event")->required();
        cmd->callback([&env, slot] {
            const int s = slotArg(*slot);
            publish::UsebioRequest req;
            auto r = runUsebio(env, s, req);
            printUsebio(env, r);
            env.out << "\n" << app::replaceAll(r.report, "\r\n", "\n");
        });
    }
}

}  // namespace kestrova::cli
