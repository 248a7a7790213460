#pragma once
// The class server's answers: the HTTP interface of docs/CLASS_SERVER.md on a
// ConnectionServer, from the settings, the classes' keys, the curriculum and the share.
//
//   ClassServer server(settings, keys, curriculum);
//   int port = server.bind();   // the settings' address and port (0: any free port)
//   server.run();               // until stop()

#include <map>
#include <memory>
#include <string>

#include "server/class_documents.h"
#include "server/class_keys.h"
#include "server/class_share.h"
#include "server/connection_server.h"
#include "server/curriculum_index.h"
#include "server/server_settings.h"
#include "server/static_files.h"

namespace mojitan::server {

// The web folder's page a request for / gets: no key, so nothing but where to go.
extern const char* const WELCOME_PAGE;

class ClassServer {
public:
    // The share root becomes the drive root of the file layer (class Q is <root>/q).
    ClassServer(const ServerSettings& settings, std::map<char, ClassKeys> keys, CurriculumIndex curriculum);
    ~ClassServer();

    int bind();
    bool run();
    void stop();

    ConnectionServer& http() { return *http_; }

private:
    struct Answer;
    httplib::Server::HandlerResponse beforeBody(const httplib::Request& request, httplib::Response& response);
    void withBody(const httplib::Request& request, httplib::Response& response);
    void document(char letter, const std::string& name, const httplib::Request& request, httplib::Response& response);
    void logged(const httplib::Request& request, const httplib::Response& response);

    ServerSettings settings_;
    std::map<char, ClassKeys> keys_;
    CurriculumIndex curriculum_;
    ClassShare share_;
    ClassDocuments documents_;
    StaticFolder web_;
    StaticFolder curriculumFiles_;
    std::unique_ptr<ConnectionServer> http_;
};

} // namespace mojitan::server
