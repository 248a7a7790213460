// HTTPS with the school's certificate: a client that trusts it saves and reads; a plain HTTP
// request on the TLS port gets nothing; a certificate and a key that do not belong together
// stop the server before it listens.

#include <cstdlib>

#include "server_fixture.h"

namespace mojitan::server::testing {
namespace {

// A self-signed certificate for 127.0.0.1 and its key, made by the openssl command.
void makeCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 "
                                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
                                key.string() + " -out " + certificate.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

class TlsServerTest : public ServerTest {
protected:
    void SetUp() override {
        temp.addDrive('q');
        temp.addDrive('r');
        temp.write("web/pupil.html", "<!DOCTYPE html><title>pupil</title>");
        makeCertificate(temp.path() / "school.pem", temp.path() / "school.key");
        ServerSettings settings = settingsForTest();
        settings.tlsCertificate = temp.path() / "school.pem";
        settings.tlsKey = temp.path() / "school.key";
        start(settings);
    }
    std::unique_ptr<httplib::SSLClient> secureClient() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path((temp.path() / "school.pem").c_str());
        c->enable_server_certificate_verification(true);
        c->set_read_timeout(10);
        return c;
    }
};

TEST_F(TlsServerTest, PagesSaveAndReadOverHttps) {
    const auto secure = secureClient();
    httplib::SSLClient& c = *secure;
    auto saved = c.Put("/api/v1/classes/q/records/5", bearer(Q_PUPIL), recordOfMigi(0x10), "application/octet-stream");
    ASSERT_TRUE(saved) << httplib::to_string(saved.error());
    EXPECT_EQ(saved->status, 204);
    auto table = c.Get("/api/v1/classes/q/records", bearer(Q_TEACHER));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body.substr(4 * 6, 6), "\x05" + recordOfMigi(0x10));
    EXPECT_EQ(c.Get("/pupil.html")->status, 200);
    // Several requests on one connection, then a wrong key: 403 there too.
    EXPECT_EQ(c.Get("/api/v1/classes/q/records", bearer(Q_PUPIL))->status, 403);

    // Plain HTTP on the TLS port is no request.
    const std::string answer = rawExchange(port, "GET /pupil.html HTTP/1.1\r\nHost: x\r\n\r\n", 2000);
    EXPECT_EQ(answer.find("pupil"), std::string::npos);
    EXPECT_NE(statusOf(answer), 200);
}

TEST(TlsSettingsTest, AKeyOfAnotherCertificateStopsTheServer) {
    mojitan::testing::TempFolder temp;
    makeCertificate(temp.path() / "a.pem", temp.path() / "a.key");
    makeCertificate(temp.path() / "b.pem", temp.path() / "b.key");
    EXPECT_THROW(TlsContext(temp.path() / "a.pem", temp.path() / "b.key"), std::runtime_error);
    EXPECT_THROW(TlsContext(temp.path() / "missing.pem", temp.path() / "a.key"), std::runtime_error);
    EXPECT_NO_THROW(TlsContext(temp.path() / "a.pem", temp.path() / "a.key"));
}

} // namespace
} // namespace mojitan::server::testing
