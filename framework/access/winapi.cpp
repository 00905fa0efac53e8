#include "framework/access/winapi.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <variant>

#include "framework/util/starters.h"
#include "platform/xbase/text_functions.h"

namespace juv {
namespace {

std::mutex window_mutex;
WindowFunctions window_functions;  // guarded by window_mutex

WindowFunctions Windows() {
  std::lock_guard lock(window_mutex);
  return window_functions;
}

// WinINet handles. A request keeps its reply and how much of the body was read.
struct Session {};
struct Connection {
  std::string server;
  uint16_t port = 0;
};
struct Request {
  HttpRequest request;
  std::optional<HttpReply> reply;
  size_t read = 0;
};
using Handle = std::variant<Session, Connection, Request>;

struct Internet {
  std::mutex mutex;
  InternetHandle next = 0x100;             // guarded by mutex
  std::map<InternetHandle, Handle> handles;  // guarded by mutex
  HttpTransport transport;                 // guarded by mutex
};

Internet& Net() {
  static Internet net;
  return net;
}

InternetHandle Add(Handle handle) {
  Internet& net = Net();
  std::lock_guard lock(net.mutex);
  const InternetHandle h = net.next++;
  net.handles.emplace(h, std::move(handle));
  return h;
}

template <typename T>
std::optional<T> Get(InternetHandle h) {
  Internet& net = Net();
  std::lock_guard lock(net.mutex);
  auto it = net.handles.find(h);
  if (it == net.handles.end() || !std::holds_alternative<T>(it->second)) return std::nullopt;
  return std::get<T>(it->second);
}

void Put(InternetHandle h, Request request) {
  Internet& net = Net();
  std::lock_guard lock(net.mutex);
  auto it = net.handles.find(h);
  if (it != net.handles.end()) it->second = std::move(request);
}

std::optional<HttpReply> Send(const HttpRequest& request) {
  HttpTransport transport;
  {
    Internet& net = Net();
    std::lock_guard lock(net.mutex);
    transport = net.transport;
  }
  if (!transport) return std::nullopt;
  return transport(request);
}

constexpr uint16_t kDefaultHttpPort = 80;
constexpr uint16_t kDefaultHttpsPort = 443;

std::string UrlOf(const Connection& connection, std::string_view object, bool secure) {
  std::string url = secure ? "https://" : "http://";
  url += connection.server;
  const uint16_t standard = secure ? kDefaultHttpsPort : kDefaultHttpPort;
  if (connection.port != 0 && connection.port != standard) {
    url += ":" + std::to_string(connection.port);
  }
  if (object.empty() || object.front() != '/') url += '/';
  url += object;
  return url;
}

}  // namespace

void SetWindowFunctions(WindowFunctions functions) {
  std::lock_guard lock(window_mutex);
  window_functions = std::move(functions);
}

int TAPIREQUESTMAKECALL(std::string_view number, std::string_view /*application*/,
                        std::string_view /*called_party*/, std::string_view /*comment*/) {
  return DialNumber(number);
}

WindowHandle FINDWINDOWA(std::optional<std::string_view> /*class_name*/, std::string_view title) {
  const WindowFunctions w = Windows();
  return w.find ? w.find(title) : 0;
}

int BRINGWINDOWTOTOP(WindowHandle window) {
  const WindowFunctions w = Windows();
  return w.bring_to_top && window != 0 && w.bring_to_top(window) ? 1 : 0;
}

int SETFOREGROUNDWINDOW(WindowHandle window) {
  const WindowFunctions w = Windows();
  return w.set_foreground && window != 0 && w.set_foreground(window) ? 1 : 0;
}

WindowHandle SETACTIVEWINDOW(WindowHandle window) {
  const WindowFunctions w = Windows();
  return w.set_active && window != 0 ? w.set_active(window) : 0;
}

int SHOWWINDOW(WindowHandle window, int show_command) {
  const WindowFunctions w = Windows();
  return w.show && window != 0 && w.show(window, show_command) ? 1 : 0;
}

int SHELLEXECUTEA(WindowHandle /*owner*/, std::string_view operation, std::string_view file,
                  std::string_view parameters, std::string_view /*directory*/,
                  int /*show_command*/) {
  // Only opening is offered: printing, editing or starting with arguments would
  // run programs the desktop picks with arguments from data.
  const bool open = operation.empty() || plat::xbase::Lower(operation) == "open";
  if (!open || !parameters.empty()) return kShellNoAssociation;
  return ShellOpen(file);
}

HttpTransport SetHttpTransport(HttpTransport transport) {
  Internet& net = Net();
  std::lock_guard lock(net.mutex);
  HttpTransport previous = std::move(net.transport);
  net.transport = std::move(transport);
  return previous;
}

InternetHandle INTERNETOPENA(std::string_view /*agent*/, uint32_t /*access_type*/,
                             std::string_view /*proxy*/, std::string_view /*proxy_bypass*/,
                             uint32_t /*flags*/) {
  return Add(Session{});
}

InternetHandle INTERNETCONNECTA(InternetHandle session, std::string_view server, uint16_t port,
                                std::string_view /*user*/, std::string_view /*password*/,
                                uint32_t /*service*/, uint32_t /*flags*/, uintptr_t /*context*/) {
  if (!Get<Session>(session) || server.empty()) return 0;
  return Add(Connection{std::string(server), port});
}

InternetHandle HTTPOPENREQUESTA(InternetHandle connection, std::string_view verb,
                                std::string_view object, std::string_view /*version*/,
                                std::string_view /*referrer*/, std::string_view /*accept_types*/,
                                uint32_t flags, uintptr_t /*context*/) {
  const std::optional<Connection> c = Get<Connection>(connection);
  if (!c) return 0;
  Request request;
  request.request.method = verb.empty() ? "GET" : plat::xbase::Upper(verb);
  const bool secure = (flags & kInternetFlagSecure) != 0 || c->port == kDefaultHttpsPort;
  request.request.url = UrlOf(*c, object, secure);
  return Add(std::move(request));
}

bool HTTPSENDREQUESTA(InternetHandle request, std::string_view headers, uint32_t headers_length,
                      std::string_view optional_data, uint32_t optional_length) {
  std::optional<Request> r = Get<Request>(request);
  if (!r) return false;
  r->request.headers = std::string(headers.substr(0, std::min<size_t>(headers_length, headers.size())));
  r->request.body =
      std::string(optional_data.substr(0, std::min<size_t>(optional_length, optional_data.size())));
  r->reply = Send(r->request);
  r->read = 0;
  const bool sent = r->reply.has_value();
  Put(request, std::move(*r));
  return sent;
}

bool HTTPQUERYINFOA(InternetHandle request, uint32_t info_level, std::string& buffer,
                    uint32_t& buffer_length, uint32_t /*index*/) {
  const std::optional<Request> r = Get<Request>(request);
  if (!r || !r->reply) return false;
  std::string info;
  if (info_level == kHttpQueryStatusCode) {
    info = std::to_string(r->reply->status);
  } else if (info_level == kHttpQueryRawHeadersCrLf) {
    info = r->reply->headers;
  } else {
    return false;
  }
  if (info.size() > buffer_length) {
    buffer_length = static_cast<uint32_t>(info.size());
    return false;
  }
  buffer = info;
  buffer_length = static_cast<uint32_t>(info.size());
  return true;
}

bool INTERNETQUERYDATAAVAILABLE(InternetHandle request, uint32_t& bytes_available,
                                uint32_t /*flags*/, uintptr_t /*context*/) {
  const std::optional<Request> r = Get<Request>(request);
  if (!r || !r->reply) return false;
  bytes_available = static_cast<uint32_t>(r->reply->body.size() - r->read);
  return true;
}

bool INTERNETREADFILE(InternetHandle request, std::string& buffer, uint32_t bytes_to_read,
                      uint32_t& bytes_read) {
  std::optional<Request> r = Get<Request>(request);
  if (!r || !r->reply) return false;
  buffer = r->reply->body.substr(r->read, bytes_to_read);
  bytes_read = static_cast<uint32_t>(buffer.size());
  r->read += buffer.size();
  Put(request, std::move(*r));
  return true;
}

InternetHandle INTERNETOPENURLA(InternetHandle session, std::string_view url,
                                std::string_view headers, uint32_t headers_length,
                                uint32_t /*flags*/, uintptr_t /*context*/) {
  if (!Get<Session>(session)) return 0;
  Request r;
  r.request.method = "GET";
  r.request.url = std::string(url);
  r.request.headers =
      std::string(headers.substr(0, std::min<size_t>(headers_length, headers.size())));
  r.reply = Send(r.request);
  if (!r.reply) return 0;
  return Add(std::move(r));
}

bool INTERNETCLOSEHANDLE(InternetHandle handle) {
  Internet& net = Net();
  std::lock_guard lock(net.mutex);
  return net.handles.erase(handle) == 1;
}

bool INTERNETCLOSEHANDLEA(InternetHandle handle) { return INTERNETCLOSEHANDLE(handle); }

}  // namespace juv
