// A 5 MB results upload to a local HTTPS server through the program's network client, against the
// curl program posting the same bytes to the same server in the same run (wall time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "../tests/support/LocalServer.h"
#include "net/Client.h"
#include "publish/BridgeWebs.h"

namespace {

namespace fs = std::filesystem;

// Shared fixture for both benchmarks: a folder per process, a local HTTPS server on its "site"
// subfolder, and one upload body built once and also written to a file, so that the client and
// curl post the same bytes.
struct Site {
    // The process id in the name keeps two runs at once from sharing a folder.
    fs::path folder = fs::temp_directory_path() / ("kestrova-bench-upload-" + std::to_string(getpid()));
    std::unique_ptr<kestrova::test::LocalServer> server;
    std::string body;
    fs::path bodyFile;

    Site() {
        fs::create_directories(folder / "site");
        server = std::make_unique<kestrova::test::LocalServer>(folder / "site", true);
        // The client benchmark counts a post as successful only when the answer contains this
        // text.
        std::ofstream(folder / "site" / "answer.txt") << "Upload Successful";
        // A results set of 5 MB: lines of a results file as the form sends them.
        const std::string line = "#Board;12;1\r\n1;2;420;;10;-10;4 S;10;N;HK\r\n";
        // The line count is 5,000,000 divided (whole number) by the line's URL-encoded size, so
        // the encoded results stay just under 5 MB before the form's other fields are added.
        const size_t encoded = kestrova::publish::urlEncode(line).size();
        std::string data;
        for (size_t n = 0; n < 5'000'000 / encoded; ++n) data += line;
        kestrova::publish::FormFields form =
            kestrova::publish::resultsUploadForm({"club", "pw"}, "Wex.csv", data, 0);
        body = form.body();
        bodyFile = folder / "body.txt";
        // Written in binary so that curl's --data-binary reads exactly the bytes in body.
        std::ofstream(bodyFile, std::ios::binary) << body;
    }
    ~Site() {
        // The server is stopped before its folder is removed; the error_code overload keeps the
        // destructor from throwing.
        server.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Called after each upload, so no posted.txt from one iteration is left for the next.
    void clearPosted() {
        std::error_code ec;
        fs::remove(folder / "site" / "posted.txt", ec);
    }
};

// Built on first use and shared by both benchmarks, so the body and server are set up once per
// run.
Site& site() {
    static Site s;
    return s;
}

void BM_ClientPost5MB(benchmark::State& state) {
    Site& s = site();
    kestrova::net::Options o;
    // Trusts the local server's certificate.
    o.caFile = s.server->certificate();
    o.totalTimeout = std::chrono::seconds(60);
    const kestrova::net::Client client(o);
    for (auto _ : state) {
        const std::string answer = client.post(s.server->url("api.cgi?club=club"), s.body);
        if (answer.find("Upload Successful") == std::string::npos) state.SkipWithError("no success");
        s.clearPosted();
    }
    // Bytes are iterations times body size, so the report gives upload throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.body.size()));
}

void BM_CurlProgramPost5MB(benchmark::State& state) {
    Site& s = site();
    // -f makes curl exit non-zero on an HTTP error, and the header matches the form's URL-encoded
    // body.
    const std::string command = "curl -s -f --cacert '" + s.server->certificate() +
                                "' -H 'Content-Type: application/x-www-form-urlencoded' --data-binary @'" +
                                s.bodyFile.string() + "' '" + s.server->url("api.cgi?club=club") +
                                "' -o /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
        s.clearPosted();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.body.size()));
}

}  // namespace

// Real time is measured because curl's work is done in a child process, which this process's CPU
// time would not include.
BENCHMARK(BM_ClientPost5MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CurlProgramPost5MB)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
