// Downloads over TLS check the server's certificate against the system's roots.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/http/http_client.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace vorna::http {
namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files into a temporary directory.
class SelfSignedCertificate {
  public:
    // The certificate vouches for itself: its own subject becomes the issuer and its own key signs
    // it. Server and client can then complete a handshake as far as the trust check, which has no
    // root to end at.
    SelfSignedCertificate() {
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        // The version field counts from zero, so 2 means X.509 version 3.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago until an hour ahead, so the dates give no reason to reject it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        // The signature covers the fields set above, so signing has to come last.
        X509_sign(cert, key, EVP_sha256());

        FILE* keyFile = std::fopen(keyPath().c_str(), "w");
        PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(keyFile);
        FILE* certFile = std::fopen(certPath().c_str(), "w");
        PEM_write_X509(certFile, cert);
        std::fclose(certFile);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    std::string keyPath() const { return (dir_ / "key.pem").string(); }
    std::string certPath() const { return (dir_ / "cert.pem").string(); }

  private:
    test::TempDir dir_;
};

TEST(DownloadCertificate, AnUntrustedCertificateFailsBeforeAnyBody) {
    test::ScopedEnv env;
    // A proxy taken from the environment would be contacted in place of the local server.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
        env.unset(name);
    }
    SelfSignedCertificate certificate;
    httplib::SSLServer server(certificate.certPath().c_str(), certificate.keyPath().c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/planet", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("forged planet", "application/octet-stream");
    });
    // Binding here makes the port known before the URL is built; the thread then runs the accept
    // loop.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });

    bool headSeen = false;
    std::string body;
    const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/planet";
    const auto result = download(
        url,
        [&](const ResponseHead&) {
            headSeen = true;
            return true;
        },
        [&](std::string_view piece) -> Outcome {
            body += piece;
            return {};
        });

    // A stop() before the loop runs would do nothing, and join() would then wait forever.
    while (!server.is_running())
        std::this_thread::yield();
    server.stop();
    serving.join();

    // The assertions wait until after join(), because an ASSERT returns from the test and
    // destroying a joinable std::thread ends the process.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text.rfind("GET \"" + url + "\": ", 0), 0u) << result.error().text;
    EXPECT_FALSE(headSeen);
    EXPECT_TRUE(body.empty());
}

}  // namespace
}  // namespace vorna::http
