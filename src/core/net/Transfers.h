#pragma once
// File uploads by FTP and mail by SMTP over the network library: secure by default (FTP and SMTP
// upgraded to TLS on the same connection, the server's certificate checked), plain only when the
// caller says so. Every failure says which address failed and why (the server's reply, a TLS error, a
// time limit); a log-in is sent only in the exchange and never shown.
#include <filesystem>
#include <string>
#include <vector>

#include "net/Client.h"

namespace kestrova::net {

/// A log-in for a server; empty user for none.
struct Login {
    std::string user;
    std::string password;
};

/// TLS upgraded on the connection and required (FTP "AUTH TLS", SMTP "STARTTLS"), or plain. A log-in
/// with a password over a plain connection also needs the options' PlainPasswords to allow it.
enum class Security { Tls, Plain };

struct FtpSettings {
    Security security = Security::Tls;
    bool passive = true;
    bool binary = true;
};

/// Uploads the local file to `address` ("ftp://host[:port]/folder/name"), making missing folders on the
/// way. Throws TransferError: the
/// server's reply for a refused log-in or upload, FailureKind::LocalFile for a file that cannot be read.
/// `options.progress` sees the bytes sent and the file's size.
void ftpUpload(const Options& options, const std::string& address, const Login& login,
               const std::filesystem::path& local, const FtpSettings& settings = {});

/// A mail: the sender, recipients in To and Bcc (Bcc never appears in the headers), subject, text and
/// files attached.
struct Mail {
    std::string from;
    std::vector<std::string> to;
    std::vector<std::string> bcc;
    std::string subject;
    std::string text;
    std::vector<std::filesystem::path> attachments;
};

/// The standard Base64 encoding of `bytes`.
std::string base64(const std::string& bytes);

/// The message as sent: headers (Date, From, To, Subject, MIME), the text, and each attachment in
/// Base64 under its file name. Throws TransferError (LocalFile) for an attachment that cannot be read.
std::string mailMessage(const Mail& mail, const std::string& date);

/// Sends `mail` through the SMTP server at `address` ("smtp://host:port", or "smtps://host:port" for
/// TLS from the start). With Security::Tls a plain "smtp" connection must be upgraded by STARTTLS.
/// Throws TransferError with the server's reply or the reason.
void sendMail(const Options& options, const std::string& address, const Login& login, Security security,
              const Mail& mail);

}  // namespace kestrova::net
