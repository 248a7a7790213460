// The web build and the curriculum as the browsers get them: types, ETags, caching, gzip.

#include <zlib.h>

#include "server_fixture.h"

namespace mojitan::server::testing {
namespace {

// Undoes gzip independently of the HTTP client. The output buffer is 1 MiB and is filled by a
// single inflate call, so longer content would be cut there; the test file has 3008 bytes.
std::string gunzip(const std::string& bytes) {
    z_stream z{};
    // 15 is the largest window, 32 KB, and the added 16 makes zlib accept only the gzip wrapper,
    // so a bare deflate or zlib stream would not pass for gzip.
    inflateInit2(&z, 15 + 16);
    std::string out(1 << 20, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_FINISH);
    // total_out is the number of bytes really written; the rest of the buffer is still zeros.
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

TEST_F(ServerTest, FilesCarryTheirTypeAndCaching) {
    struct Case {
        const char* target;
        const char* type;
        const char* cacheControl;
    };
    // The name with a hash-like part may be kept for 31536000 seconds, which is 365 days. With
    // no-cache a browser may store the file but has to ask again before using it. The escaped
    // target is 漢字データ/右.txt in UTF-8.
    const Case cases[] = {
        {"/pupil.html", "text/html; charset=utf-8", "no-cache"},
        {"/mojitan.wasm", "application/wasm", "no-cache"},
        {"/mojitan.js", "text/javascript; charset=utf-8", "no-cache"},
        {"/app.0123abcd.js", "text/javascript; charset=utf-8", "public, max-age=31536000, immutable"},
        {"/curriculum/%E6%BC%A2%E5%AD%97%E3%83%87%E3%83%BC%E3%82%BF/%E5%8F%B3.txt", "text/plain; charset=Shift_JIS", "no-cache"},
    };
    for (const Case& c : cases) {
        auto answer = client().Get(c.target);
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->status, 200) << c.target;
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.target;
        EXPECT_EQ(answer->get_header_value("Cache-Control"), c.cacheControl) << c.target;
        const std::string etag = answer->get_header_value("ETag");
        ASSERT_FALSE(etag.empty()) << c.target;
        // Sending the ETag back is how a browser asks again: an unchanged file costs a 304 without
        // a body.
        auto again = client().Get(c.target, httplib::Headers{{"If-None-Match", etag}});
        EXPECT_EQ(again->status, 304) << c.target;
        EXPECT_TRUE(again->body.empty());
    }
    auto text = client().Get("/curriculum/%E6%BC%A2%E5%AD%97%E3%83%87%E3%83%BC%E3%82%BF/%E5%8F%B3.txt");
    // The bytes stay in CP932 as on disk, matching the charset in the header.
    EXPECT_EQ(text->body, toCp932("右のデータ\r\n"));
    // The page for / names no file and asks for the teacher's link.
    auto welcome = client().Get("/");
    EXPECT_EQ(welcome->status, 200);
    EXPECT_NE(welcome->body.find("先生からもらったリンク"), std::string::npos);
    EXPECT_EQ(client().Get("/teacher.html")->status, 404);
}

TEST_F(ServerTest, GzipWhenTheClientTakesIt) {
    const std::string plain = mojitan::testing::TempFolder::read(temp.path() / "web" / "mojitan.wasm");
    // Compressed here (no .gz beside it), then from the .gz beside the file when there is one.
    for (bool beside : {false, true}) {
        if (beside) temp.write("web/mojitan.wasm.gz", std::string());  // replaced below
        if (beside) {
            gzFile out = gzopen((temp.path() / "web" / "mojitan.wasm.gz").c_str(), "wb9");
            gzwrite(out, plain.data(), static_cast<unsigned>(plain.size()));
            // Closing writes the last compressed data and the gzip trailer, so it has to come
            // before the request.
            gzclose(out);
        }
        httplib::Client c = client();
        // Otherwise the client would unpack the body itself and the size check would see the plain
        // bytes.
        c.set_decompress(false);
        auto answer = c.Get("/mojitan.wasm", httplib::Headers{{"Accept-Encoding", "gzip, deflate, br"}});
        ASSERT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), "gzip");
        EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Encoding");
        EXPECT_LT(answer->body.size(), plain.size() / 4);
        EXPECT_EQ(gunzip(answer->body), plain);
        // Without gzip the plain bytes, under another ETag.
        auto identity = c.Get("/mojitan.wasm", httplib::Headers{{"Accept-Encoding", "identity"}});
        EXPECT_EQ(identity->body, plain);
        EXPECT_FALSE(identity->has_header("Content-Encoding"));
        // The two forms are different bytes, so a shared ETag could get a 304 for the form that
        // the client does not hold.
        EXPECT_NE(identity->get_header_value("ETag"), answer->get_header_value("ETag"));
    }
}

} // namespace
} // namespace mojitan::server::testing
