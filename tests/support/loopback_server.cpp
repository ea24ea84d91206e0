/*
 * Runs a libsoup server whose general handler records each request and then answers it from a
 * table of prepared responses. Serve and ServeInTurn fill the table; Handle picks an entry by the
 * path's request count and either answers at once, leaves the message paused, or gives it to a
 * Trickle or Delayed driven by a GLib timer. Those two live in lists the server owns and take
 * themselves out through Stop. The callbacks share the maps and lists without locks, relying on
 * one main context to run them.
 */
#include "support/loopback_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

namespace velliper::test {

// A body sent a line at a time for as long as the client takes it.
struct Trickle {
  // A reference taken in Handle and given back in Stop, so the message outlives the handler call.
  SoupServerMessage* message;
  guint source;
  // The list that owns this object, kept so that Stop can erase it.
  std::list<std::unique_ptr<Trickle>>* all;

  static gboolean Send(gpointer data) {
    auto* trickle = static_cast<Trickle*>(data);
    static constexpr char kLine[] = "<p>more of the page</p>\n";
    // The text is static because libsoup keeps the pointer instead of a copy; the - 1 leaves out
    // the closing NUL.
    soup_message_body_append(soup_server_message_get_response_body(trickle->message),
                             SOUP_MEMORY_STATIC, kLine, sizeof kLine - 1);
    // The message stalls once the chunks it has are sent, so each new one needs an unpause to go
    // out.
    soup_server_message_unpause(trickle->message);
    return G_SOURCE_CONTINUE;
  }
  // Comes when the exchange is over, also when the client has gone away, and ends the timer before
  // it can append to a finished message.
  static void Finished(SoupServerMessage*, gpointer data) { Stop(static_cast<Trickle*>(data)); }
  static void Stop(Trickle* trickle) {
    // The timer and the signal go first so that neither can call back with a dead pointer. Erasing
    // the list entry destroys the trickle, so it has to be the last step.
    g_source_remove(trickle->source);
    g_signal_handlers_disconnect_by_data(trickle->message, trickle);
    g_object_unref(trickle->message);
    trickle->all->remove_if([trickle](const auto& held) { return held.get() == trickle; });
  }
};

// An answer held back for a while.
struct Delayed {
  SoupServerMessage* message;
  guint source;
  std::list<std::unique_ptr<Delayed>>* all;

  static gboolean Answer(gpointer data) {
    auto* delayed = static_cast<Delayed*>(data);
    // Returning G_SOURCE_REMOVE already ends this timer; the zero keeps Stop from removing it a
    // second time. Stop also destroys the object, so nothing may touch it afterwards.
    delayed->source = 0;
    soup_server_message_unpause(delayed->message);
    Stop(delayed);
    return G_SOURCE_REMOVE;
  }
  static void Stop(Delayed* delayed) {
    // Still set only when the server is destroyed before the delay has passed.
    if (delayed->source != 0) g_source_remove(delayed->source);
    g_object_unref(delayed->message);
    delayed->all->remove_if([delayed](const auto& held) { return held.get() == delayed; });
  }
};

LoopbackServer::LoopbackServer() : server_(soup_server_new(nullptr, nullptr)) {
  // A null path makes this the handler for every path that has no more specific one.
  soup_server_add_handler(server_, nullptr, Handle, this, nullptr);
  GError* error = nullptr;
  // Port 0 lets the system choose a free port, which is read back from the server's URI below.
  if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("cannot listen on loopback: " + message);
  }
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

// Each Stop erases its own entry, so the loops take the front until the list is empty. They run
// before the server is released, while the messages and timers can still be undone in order.
LoopbackServer::~LoopbackServer() {
  while (!trickles_.empty()) Trickle::Stop(trickles_.front().get());
  while (!delayed_.empty()) Delayed::Stop(delayed_.front().get());
  for (void* socket : sockets_) g_object_unref(socket);
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

void LoopbackServer::Serve(const std::string& path, Response response) {
  ServeInTurn(path, {std::move(response)});
}

// Setting a path again replaces its answers but not its request count: after two requests, a new
// list of three starts with its third. An empty list makes the path answer 404.
void LoopbackServer::ServeInTurn(const std::string& path, std::vector<Response> responses) {
  std::vector<const Response*>& route = routes_[path];
  route.clear();
  for (Response& response : responses) {
    // A std::list never moves its elements as it grows, so the pointers in the routes and the
    // bodies being sent stay valid.
    responses_.push_back(std::move(response));
    route.push_back(&responses_.back());
  }
}

void LoopbackServer::ServeWebSocket(const std::string& path) {
  soup_server_add_websocket_handler(
      server_, path.c_str(), nullptr, nullptr,
      [](SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* connection,
         gpointer self) {
        // The extra reference keeps the connection open after this callback returns; the
        // destructor drops it.
        static_cast<LoopbackServer*>(self)->sockets_.push_back(g_object_ref(connection));
      },
      this, nullptr);
}

std::vector<std::int64_t> LoopbackServer::TimesOf(const std::string& path) const {
  auto it = times_.find(path);
  return it == times_.end() ? std::vector<std::int64_t>{} : it->second;
}

// The name is compared with case, so it must be spelled as the client sent it.
std::string LoopbackServer::HeaderOf(const std::string& path, const std::string& name) const {
  auto it = headers_.find(path);
  if (it == headers_.end()) return "";
  auto header = it->second.find(name);
  return header == it->second.end() ? "" : header->second;
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string LoopbackServer::UserAgentOf(const std::string& path) const {
  auto it = user_agents_.find(path);
  return it == user_agents_.end() ? "" : it->second;
}

std::string LoopbackServer::MethodOf(const std::string& path) const {
  auto it = methods_.find(path);
  return it == methods_.end() ? "" : it->second;
}

int LoopbackServer::RequestsOf(const std::string& path) const {
  auto it = requests_.find(path);
  return it == requests_.end() ? 0 : it->second;
}

// Recording comes before the route is looked up, so requests that end in a 404 or are never
// answered count too.
void LoopbackServer::Handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                            void* data) {
  auto* self = static_cast<LoopbackServer*>(data);
  const char* agent =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "User-Agent");
  self->user_agents_[path] = agent != nullptr ? agent : "";
  self->methods_[path] = soup_server_message_get_method(message);
  const int request = ++self->requests_[path];
  self->times_[path].push_back(g_get_monotonic_time());
  std::map<std::string, std::string>& headers = self->headers_[path];
  // Only the last request's headers are kept, and for a header sent twice the later value wins.
  headers.clear();
  SoupMessageHeadersIter each;
  soup_message_headers_iter_init(&each, soup_server_message_get_request_headers(message));
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&each, &name, &value)) headers[name] = value;

  auto it = self->routes_.find(path);
  if (it == self->routes_.end() || it->second.empty()) {
    soup_server_message_set_status(message, 404, nullptr);
    static constexpr char kNotFound[] = "<html><body>Not found</body></html>";
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kNotFound,
                                     sizeof kNotFound - 1);
    return;
  }
  // With two responses, requests 1, 2 and 3 give indexes 0, 1 and 1. The check for an empty route
  // above keeps the size at least 1, so the subtraction cannot wrap.
  const Response& response =
      *it->second[std::min<std::size_t>(static_cast<std::size_t>(request), it->second.size()) - 1];
  // These go in first, so a disposition, location or content type set below replaces one of the
  // same name.
  for (const auto& [header, text] : response.headers) {
    soup_message_headers_replace(soup_server_message_get_response_headers(message), header.c_str(),
                                 text.c_str());
  }
  if (response.hang) {
    // Nothing unpauses this message, so the client waits until it gives up or the server goes.
    soup_server_message_pause(message);
    return;
  }
  soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
  if (auto disposition = self->dispositions_.find(path); disposition != self->dispositions_.end()) {
    soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                 "Content-Disposition", disposition->second.c_str());
  }
  if (!response.location.empty()) {
    soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                 response.location.c_str());
  }
  if (response.trickle) {
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // Chunked encoding lets the body start without a known length; it is never marked complete, so
    // the client keeps waiting for more.
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(headers, response.content_type.c_str(), nullptr);
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_STATIC,
                             response.body.data(), response.body.size());
    // The source starts as 0 because the timer needs the object's final address, which exists only
    // once it is in the list.
    self->trickles_.push_back(std::make_unique<Trickle>(
        Trickle{SOUP_SERVER_MESSAGE(g_object_ref(message)), 0, &self->trickles_}));
    Trickle* trickle = self->trickles_.back().get();
    trickle->source = g_timeout_add(100, Trickle::Send, trickle);
    g_signal_connect(message, "finished", G_CALLBACK(Trickle::Finished), trickle);
    return;
  }
  // The body is not copied: it belongs to responses_, which keeps it until the server goes.
  soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_STATIC,
                                   response.body.data(), response.body.size());
  if (response.chunked) {
    soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                      SOUP_ENCODING_CHUNKED);
    // Marks the end of the body, which a client cannot tell from a length here.
    soup_message_body_complete(soup_server_message_get_response_body(message));
  }
  // The answer is already complete at this point; the pause only holds it back until the timer
  // runs Answer.
  if (response.delay_ms > 0) {
    soup_server_message_pause(message);
    self->delayed_.push_back(std::make_unique<Delayed>(
        Delayed{SOUP_SERVER_MESSAGE(g_object_ref(message)), 0, &self->delayed_}));
    Delayed* delayed = self->delayed_.back().get();
    delayed->source = g_timeout_add(response.delay_ms, Delayed::Answer, delayed);
  }
}

}  // namespace velliper::test
