/*
 * Runs a cpp-httplib HTTPS server on a loopback port, with a self-signed certificate that openssl
 * writes into a temporary folder. A background thread runs the accept loop. Every GET, whatever
 * its path, goes to Impl::answer, which records the target and looks up the reply stored by
 * respond, hangUp or streamEndlessly. Replies and requests are shared between the test's thread
 * and the server's threads under one mutex. The destructor keeps stopping the loop until the
 * thread reports it ended, and only then joins it.
 */
#include "HttpsTestServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "TempFolder.h"

namespace typecove_test {

// State shared by the test's thread and the server's threads: replies and requests only under
// mutex, the two flags as atomics.
struct HttpsTestServer::Impl {
  struct Reply {
    int status;
    std::string body;
    bool hangUp;
    bool endless = false;  // a body made as it is sent, for ever, in place of body
  };

  std::string certificateFile() const { return folder.file("server.pem"); }
  std::string keyFile() const { return folder.file("server.key"); }

  // -nodes leaves the key unencrypted so the server can load it without a passphrase, and the
  // subjectAltName matches kHostName so a client that checks the host name accepts it; a nonzero
  // exit throws before any server is made.
  void makeCertificate() {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=" +
        std::string(kHostName) + "' -addext 'subjectAltName=DNS:" + kHostName + "' -keyout '" + keyFile() +
        "' -out '" + certificateFile() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make the test certificate");
  }

  // The reply is copied out under the lock, so the content providers below run without holding it;
  // a target never registered keeps the 404 with an empty body.
  void answer(const httplib::Request& request, httplib::Response& response) {
    Reply reply{404, "", false};
    {
      std::lock_guard<std::mutex> lock(mutex);
      requests.push_back(request.target);
      auto found = replies.find(request.target);
      if (found != replies.end()) reply = found->second;
    }
    response.status = reply.status;
    if (reply.hangUp) {
      // The headers announce 1024 bytes, but the provider refuses on its first call, so the
      // connection ends before any byte of the body.
      response.set_content_provider(
          1024, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (reply.endless) {
      // The provider is called again after each chunk, writing 64 KiB of 'x' each time; only a
      // failed write, once the client has closed, ends the reply and is counted.
      response.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'x');
        if (sink.write(chunk.data(), chunk.size())) return true;
        ++endlessRepliesStopped;
        return false;
      });
      return;
    }
    response.set_content(reply.body, "text/plain");
  }

  TempFolder folder;
  std::unique_ptr<httplib::SSLServer> server;
  int port = 0;
  std::thread thread;
  // Set by the server thread once listen_after_bind returns; the destructor polls it.
  std::atomic<bool> loopEnded{false};
  std::atomic<size_t> endlessRepliesStopped{0};
  mutable std::mutex mutex;
  std::map<std::string, Reply> replies;
  std::vector<std::string> requests;
};

HttpsTestServer::HttpsTestServer() : impl_(new Impl) {
  Impl& impl = *impl_;
  // A client that stops a long reply closes its end: the next write must fail, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
  impl.makeCertificate();
  impl.server.reset(new httplib::SSLServer(impl.certificateFile().c_str(), impl.keyFile().c_str()));
  if (!impl.server->is_valid()) throw std::runtime_error("the test server cannot use its certificate");
  impl.server->set_read_timeout(5, 0);
  impl.server->set_write_timeout(5, 0);
  // The ".*" pattern takes every GET path; impl is captured by reference and stays valid because
  // the destructor joins the thread before impl_ goes.
  impl.server->Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
    impl.answer(request, response);
  });
  // The system picks a free port; a result of zero or less means the bind failed.
  impl.port = impl.server->bind_to_any_port("127.0.0.1");
  if (impl.port <= 0) throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  // The socket listens already: clients may connect before the loop runs.
  impl.thread = std::thread([&impl] {
    impl.server->listen_after_bind();
    impl.loopEnded = true;
  });
}

HttpsTestServer::~HttpsTestServer() {
  // stop() only reaches a loop that runs, and a loaded machine may start it late: stop until it ends.
  while (!impl_->loopEnded) {
    impl_->server->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->thread.join();
}

int HttpsTestServer::port() const { return impl_->port; }

std::string HttpsTestServer::caFile() const { return impl_->certificateFile(); }

std::string HttpsTestServer::connectTo() const {
  return std::string(kHostName) + ":443:127.0.0.1:" + std::to_string(impl_->port);
}

void HttpsTestServer::respond(const std::string& pathWithQuery, int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The key is the exact target, query included, so "/a?x=1" and "/a?x=2" are separate entries; a
  // later call for the same target replaces the earlier reply.
  impl_->replies[pathWithQuery] = Impl::Reply{status, body, false};
}

void HttpsTestServer::hangUp(const std::string& pathWithQuery) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->replies[pathWithQuery] = Impl::Reply{200, "", true};
}

void HttpsTestServer::streamEndlessly(const std::string& pathWithQuery) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->replies[pathWithQuery] = Impl::Reply{200, "", false, true};
}

size_t HttpsTestServer::endlessRepliesStopped() const { return impl_->endlessRepliesStopped; }

// A copy is returned under the lock, so the caller can inspect it while the server thread keeps
// appending.
std::vector<std::string> HttpsTestServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

}  // namespace typecove_test
