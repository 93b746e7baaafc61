#include "net/Download.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "app/TextUtil.h"

namespace kestrova::net {

namespace fs = std::filesystem;

namespace {
size_t writeToFile(char* data, size_t size, size_t count, void* file) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(file));
}
}  // namespace

bool downloadToFile(const std::string& address, const fs::path& target, long timeoutSeconds) {
    std::string url = app::trim(address);
    if (url.empty()) return false;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    fs::path part = target;
    part += ".part";
    bool ok = false;
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(part.string().c_str(), "wb"),
                                                             &std::fclose);
        if (!file) return false;
        std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), &curl_easy_cleanup);
        if (!curl) return false;
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
        CURL* c = curl.get();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
        curl_easy_setopt(c, CURLOPT_TIMEOUT, timeoutSeconds);
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, file.get());
        ok = curl_easy_perform(c) == CURLE_OK;
        curl_slist_free_all(headers);
        if (std::fflush(file.get()) != 0) ok = false;
    }
    if (ok) {
        fs::rename(part, target, ec);
        ok = !ec;
    }
    if (!ok) fs::remove(part, ec);
    return ok;
}

}  // namespace kestrova::net
