#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GHashTable GHashTable;

namespace velliper::test {

// An HTTP server on 127.0.0.1 with a port the system picks, answering in the
// test's own main context.
class LoopbackServer {
 public:
  struct Response {
    int status = 200;
    std::string content_type = "text/html";
    std::string body;
    std::string location;  // for redirects
    bool hang = false;     // never answer
    bool trickle = false;  // the body, then a line every 100 ms, never ending
    std::map<std::string, std::string> headers = {};  // more of the response's headers
    unsigned int delay_ms = 0;                        // before the answer
    bool chunked = false;                             // the body in chunks, with no length
  };

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  void Serve(const std::string& path, Response response);
  // Takes WebSocket connections at `path` and keeps them open, silent.
  void ServeWebSocket(const std::string& path);
  // Answers the requests of `path` with these in turn, the last one for the rest.
  void ServeInTurn(const std::string& path, std::vector<Response> responses);
  // Answers `path` with this Content-Disposition header too.
  void SetDisposition(const std::string& path, std::string disposition) {
    dispositions_[path] = std::move(disposition);
  }
  std::string Url(const std::string& path) const;
  // The User-Agent header of the last request of `path`; empty if none came.
  std::string UserAgentOf(const std::string& path) const;
  // The method ("GET", "POST") of the last request of `path`; empty if none came.
  std::string MethodOf(const std::string& path) const;
  int RequestsOf(const std::string& path) const;
  // When each request of `path` came, in g_get_monotonic_time's microseconds.
  std::vector<std::int64_t> TimesOf(const std::string& path) const;
  // A header of the last request of `path`; empty if none came or it had none.
  std::string HeaderOf(const std::string& path, const std::string& name) const;

 private:
  static void Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                     void* self);

  SoupServer* server_;
  int port_ = 0;
  // Every response stays until the server goes, so that answers in flight
  // can send their bodies without a copy.
  std::list<Response> responses_;
  std::map<std::string, std::vector<const Response*>> routes_;
  std::map<std::string, std::vector<std::int64_t>> times_;
  std::map<std::string, std::map<std::string, std::string>> headers_;
  std::map<std::string, std::string> user_agents_;
  std::map<std::string, std::string> methods_;
  std::map<std::string, std::string> dispositions_;
  std::map<std::string, int> requests_;
  std::list<std::unique_ptr<struct Trickle>> trickles_;  // bodies still being sent
  std::list<std::unique_ptr<struct Delayed>> delayed_;   // answers still to come
  std::vector<void*> sockets_;                           // WebSocket connections held
};

}  // namespace velliper::test
