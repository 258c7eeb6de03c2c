// The kit's HTTPS GET against a local server: which callback runs, with what, on which thread, and
// that a request deleted early or a kit shutting down runs none.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HttpsTestServer.h"
#include "PluginHostTest.h"
#include "aihost/Clock.h"
#include "aihost/Runtime.h"
#include "hdicore/InternetGET.h"

namespace typecove_test {
namespace {

// Seconds of real time that a transfer on the loopback may take on a loaded machine, sanitizers included.
const double kPatience = 30.0;

// The client side: records the callbacks; may free the request inside them, as the plug-in does.
struct Client {
  void onResponse() {
    status = request ? request->status() : -1;
    record("response", request ? request->content() : "");
  }
  void onError() {
    status = request ? request->status() : -1;
    record("error", request ? request->errorString() : "");
  }

  void record(const std::string& kind, const std::string& text) {
    calls.push_back(kind);
    received = text;
    thread = std::this_thread::get_id();
    if (deleteInCallback) {
      delete request;
      request = nullptr;
    }
  }

  hdi::core::InternetGET* make(const std::string& url) {
    request = hdi::core::makeInternetGET(url, HDI_CORE_CALLBACK(Client, this, onResponse),
                                         HDI_CORE_CALLBACK(Client, this, onError));
    return request;
  }

  hdi::core::InternetGET* request = nullptr;
  bool deleteInCallback = false;
  std::vector<std::string> calls;
  std::string received;
  int32_t status = -1;  // what the request said inside its callback
  std::thread::id thread;
};

class InternetGetTest : public PluginHostTest {
 protected:
  void startHost(const std::string& connectTo, const std::string& caFile) {
    aihost::Host& host = makeHost();
    host.start();
    host.runtime().setNetworkSettings(connectTo, caFile);
  }

  // Runs posted work as it arrives until the client got a callback; false when none came in time.
  bool waitForCallback(const Client& client) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    while (client.calls.empty()) {
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !host_->clock().waitForPosted(left)) break;
    }
    return !client.calls.empty();
  }

  void TearDown() override {
    delete client_.request;
    client_.request = nullptr;
    PluginHostTest::TearDown();
  }

  Client client_;
};

TEST_F(InternetGetTest, AnyStatusWithABodyRunsTheResponseCallbackWithTheWholeBody) {
  HttpsTestServer server;
  const std::string longBody(hdi::core::kMaxBodyBytes, 'v');  // as long as a body may be
  server.respond("/version.txt?os=linux", 200, "3.2.1\n");
  server.respond("/missing", 404, "<html>Not here</html>");
  server.respond("/broken", 500, "500 oops");
  server.respond("/long", 200, longBody);
  server.respond("/empty", 200, "");
  startHost(server.connectTo(), server.caFile());

  const struct {
    std::string path;
    int32_t status;
    std::string body;
  } cases[] = {{"/version.txt?os=linux", 200, "3.2.1\n"},
               {"/missing", 404, "<html>Not here</html>"},
               {"/broken", 500, "500 oops"},
               {"/long", 200, longBody},
               {"/empty", 200, ""}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.path);
    client_ = Client();
    ASSERT_NE(client_.make("https://www.norvale.example" + each.path), nullptr);
    client_.request->start();
    EXPECT_EQ(client_.request->status(), 0);
    ASSERT_TRUE(waitForCallback(client_));
    EXPECT_EQ(client_.calls, std::vector<std::string>{"response"});
    EXPECT_EQ(client_.received, each.body);
    EXPECT_EQ(client_.status, each.status);
    EXPECT_EQ(client_.request->errorString(), "");
    delete client_.request;
    client_.request = nullptr;
  }
  EXPECT_EQ(server.requests(),
            (std::vector<std::string>{"/version.txt?os=linux", "/missing", "/broken", "/long", "/empty"}));
}

// A server cannot fill the memory: past the bound the transfer stops, and the client gets the status
// without any of the body. A body without end ends only when the client closes the connection.
TEST_F(InternetGetTest, ABodyLongerThanTheBoundStopsTheTransferAndIsAnsweredWithoutIt) {
  HttpsTestServer server;
  server.respond("/one-byte-over", 200, std::string(hdi::core::kMaxBodyBytes + 1, 'v'));
  server.respond("/error-page", 503, std::string(2 * hdi::core::kMaxBodyBytes, 'v'));
  server.streamEndlessly("/endless");
  startHost(server.connectTo(), server.caFile());

  const struct {
    const char* path;
    int32_t status;
  } cases[] = {{"/one-byte-over", 200}, {"/error-page", 503}, {"/endless", 200}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.path);
    client_ = Client();
    client_.deleteInCallback = true;
    ASSERT_NE(client_.make(std::string("https://www.norvale.example") + each.path), nullptr);
    client_.request->start();
    ASSERT_TRUE(waitForCallback(client_));
    EXPECT_EQ(client_.calls, std::vector<std::string>{"response"});
    EXPECT_EQ(client_.received, "");
    EXPECT_EQ(client_.status, each.status);
  }
  // The client stopped the endless body: a write of it failed once the client had closed its end (writes
  // that only fill the connection's buffers may come first).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  while (server.endlessRepliesStopped() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.endlessRepliesStopped(), 1u);
}

TEST_F(InternetGetTest, NoAnswerRunsTheErrorCallbackWithAReason) {
  HttpsTestServer server;
  server.respond("/version.txt", 200, "3.2.1");
  server.hangUp("/cut");
  std::string refusedConnectTo;
  {
    HttpsTestServer stopped;
    refusedConnectTo = stopped.connectTo();
  }
  const struct {
    const char* what;
    std::string connectTo;
    std::string caFile;
    std::string path;
    bool offline;  // no connection at all, reported as such
  } cases[] = {{"connection refused", refusedConnectTo, server.caFile(), "/version.txt", true},
               {"certificate not trusted", server.connectTo(), "", "/version.txt", false},
               {"reply cut off", server.connectTo(), server.caFile(), "/cut", false}};
  startHost("", "");
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    host_->runtime().setNetworkSettings(each.connectTo, each.caFile);
    client_ = Client();
    client_.deleteInCallback = true;
    ASSERT_NE(client_.make("https://www.norvale.example" + each.path), nullptr);
    client_.request->start();
    ASSERT_TRUE(waitForCallback(client_));
    EXPECT_EQ(client_.calls, std::vector<std::string>{"error"});
    EXPECT_NE(client_.received, "");
    EXPECT_EQ(client_.status, 0);  // a reply cut off after its status line is still no response
    EXPECT_EQ(client_.received.find("Internet appears to be offline.") != std::string::npos, each.offline)
        << client_.received;
    EXPECT_EQ(client_.request, nullptr);
  }
}

TEST_F(InternetGetTest, OnlyHttpsAddressesMakeARequest) {
  startHost("", "");
  for (const char* url : {"http://www.norvale.example/version.txt", "ftp://www.norvale.example/", "https://", ""}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(client_.make(url), nullptr);
  }
  std::unique_ptr<hdi::core::InternetGET> request(client_.make("HTTPS://www.norvale.example/a"));
  ASSERT_NE(request, nullptr);
  client_.request = nullptr;
  EXPECT_EQ(request->url(), "HTTPS://www.norvale.example/a");
  EXPECT_EQ(request->content(), "");
}

TEST_F(InternetGetTest, NoRequestWithoutAStartedKit) {
  EXPECT_EQ(client_.make("https://www.norvale.example/version.txt"), nullptr);
}

TEST_F(InternetGetTest, TheCallbackRunsOnTheMainThreadOnlyWhenTheHostRunsPostedWork) {
  HttpsTestServer server;
  server.respond("/version.txt", 200, "3.2.1");
  startHost(server.connectTo(), server.caFile());
  client_.deleteInCallback = true;
  client_.make("https://www.norvale.example/version.txt")->start();
  // The answer waits in the host's queue: nothing runs until the host runs posted work.
  ASSERT_TRUE(host_->clock().waitUntilPosted(kPatience));
  EXPECT_TRUE(client_.calls.empty());
  host_->clock().runPending();
  EXPECT_EQ(client_.calls, std::vector<std::string>{"response"});
  EXPECT_EQ(client_.received, "3.2.1");
  EXPECT_EQ(client_.thread, std::this_thread::get_id());
}

TEST_F(InternetGetTest, ARequestDeletedBeforeItsAnswerRunsNoCallback) {
  HttpsTestServer server;
  server.respond("/version.txt", 200, "3.2.1");
  startHost(server.connectTo(), server.caFile());
  client_.make("https://www.norvale.example/version.txt")->start();
  delete client_.request;
  client_.request = nullptr;
  // The worker still reports its end to the main thread, where nothing may come of it.
  EXPECT_TRUE(host_->clock().waitForPosted(kPatience));
  host_->clock().runPending();
  EXPECT_TRUE(client_.calls.empty());
}

// A listener that takes connections and never answers: the secure handshake never ends.
class SilentListener {
 public:
  SilentListener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 4) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() {
    for (int connection : connections_) ::close(connection);
    ::close(socket_);
  }
  int port() const { return port_; }

  // Waits up to timeoutSeconds for a client to connect and keeps the connection open, unanswered.
  bool awaitConnection(double timeoutSeconds) {
    pollfd waiting{socket_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeoutSeconds * 1000)) != 1) return false;
    const int connection = ::accept(socket_, nullptr, nullptr);
    if (connection < 0) return false;
    connections_.push_back(connection);
    return true;
  }

  // Waits up to timeoutSeconds for the client to close the connection taken last.
  bool awaitClosed(double timeoutSeconds) {
    if (connections_.empty()) return false;
    pollfd waiting{connections_.back(), POLLIN, 0};
    char byte;
    while (::poll(&waiting, 1, static_cast<int>(timeoutSeconds * 1000)) == 1) {
      const ssize_t got = ::read(connections_.back(), &byte, 1);
      if (got <= 0) return true;  // closed, or reset by the client
    }
    return false;
  }

 private:
  int socket_;
  int port_ = 0;
  std::vector<int> connections_;
};

TEST_F(InternetGetTest, ATransferStillRunningAtShutdownRunsNoCallback) {
  SilentListener listener;
  startHost("www.norvale.example:443:127.0.0.1:" + std::to_string(listener.port()), "");
  client_.make("https://www.norvale.example/version.txt")->start();
  ASSERT_TRUE(listener.awaitConnection(kPatience));  // the transfer is under way
  host_->quit();
  // Closed by the kit's shutdown, which has waited for it: at once, long before curl's own time-outs.
  EXPECT_TRUE(listener.awaitClosed(5.0));
  host_->clock().runPending();
  EXPECT_TRUE(client_.calls.empty());
  // After shutdown the request is only freed; it must not reach the kit.
  delete client_.request;
  client_.request = nullptr;
}

}  // namespace
}  // namespace typecove_test
