// A local HTTPS server standing in for the maker's web server: a certificate for "www.norvale.example"
// made at construction, served on 127.0.0.1 at a free port. Clients reach it through the host's network
// settings: connectTo() as the connect-to entry and caFile() as the extra CA bundle.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace typecove_test {

class HttpsTestServer {
 public:
  static constexpr const char* kHostName = "www.norvale.example";

  HttpsTestServer();
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  int port() const;
  // The certificate, which is its own authority.
  std::string caFile() const;
  // www.norvale.example:443 answered here.
  std::string connectTo() const;

  // What a GET of pathWithQuery ("/a/b?x=1") answers; anything not set answers 404 with an empty body.
  void respond(const std::string& pathWithQuery, int status, const std::string& body);

  // A GET of pathWithQuery gets a status line and headers announcing a body, then the connection closes
  // before any byte of the body: the reply is cut off. (The server cannot close before the status line;
  // for no connection at all, use the address of a server already destroyed.)
  void hangUp(const std::string& pathWithQuery);

  // A GET of pathWithQuery answers 200 with a body that never ends (chunked, made as it is sent): only a
  // client that stops the transfer ends it. endlessRepliesStopped() tells how many such replies ended
  // because the client closed its end and the server's write failed.
  void streamEndlessly(const std::string& pathWithQuery);
  size_t endlessRepliesStopped() const;

  // The paths with queries received so far, in order.
  std::vector<std::string> requests() const;

 private:
  // The server library stays in one translation unit: it is large to compile.
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace typecove_test
