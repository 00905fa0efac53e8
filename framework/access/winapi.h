#pragma once
// The system's wrappers around the Windows functions it calls by name, in
// their form on this platform. Each keeps the name, the parameters and the
// result convention the callers rely on; what stands behind it differs:
//  - SHELLEXECUTEA opens a file or address with the desktop (starters.h:
//    only the operation "open" without parameters; > 32 is success);
//  - TAPIREQUESTMAKECALL hands the number to the telephone program as a
//    tel: address (0 is success);
//  - the window functions act on the program's own top-level windows through
//    functions the window layer installs; until it does, no window is found
//    and the others answer 0;
//  - the WinINet functions keep handles here and send their request through
//    a transport the network layer installs; until it does, a request fails.
// The parameters that the Windows functions fill by reference are references
// here. Nothing is shown: the callers interpret the results.
// Thread safety: any thread; the installed functions must accept calls from
// any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace juv {

using WindowHandle = std::intptr_t;    // 0: no window
using InternetHandle = std::intptr_t;  // 0: failed

// ShowWindow commands the callers use.
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMaximized = 3;

struct WindowFunctions {
  std::function<WindowHandle(std::string_view title)> find{};  // 0 when none has the title
  std::function<bool(WindowHandle)> bring_to_top{};
  std::function<bool(WindowHandle)> set_foreground{};
  std::function<WindowHandle(WindowHandle)> set_active{};      // the window active before
  std::function<bool(WindowHandle, int show_command)> show{};  // true when it was visible
};
// Installs the window layer's functions; empty members answer 0.
void SetWindowFunctions(WindowFunctions functions);

int TAPIREQUESTMAKECALL(std::string_view number, std::string_view application,
                        std::string_view called_party, std::string_view comment);
// `class_name` nullopt stands for the 0 the callers pass: any class.
WindowHandle FINDWINDOWA(std::optional<std::string_view> class_name, std::string_view title);
int BRINGWINDOWTOTOP(WindowHandle window);
int SETFOREGROUNDWINDOW(WindowHandle window);
WindowHandle SETACTIVEWINDOW(WindowHandle window);
int SHOWWINDOW(WindowHandle window, int show_command);
int SHELLEXECUTEA(WindowHandle owner, std::string_view operation, std::string_view file,
                  std::string_view parameters, std::string_view directory, int show_command);

// One HTTP exchange as the transport sees it.
struct HttpRequest {
  std::string method;   // "GET", "HEAD", "POST" ...
  std::string url;      // "https://host:port/object"
  std::string headers;  // extra header lines, CR LF separated
  std::string body;
};
struct HttpReply {
  int status = 0;       // 200 ...
  std::string headers;  // raw header lines, CR LF separated
  std::string body;
};
// nullopt when the server could not be reached.
using HttpTransport = std::function<std::optional<HttpReply>(const HttpRequest&)>;
// Installs the network layer's transport (an empty one: every request fails)
// and returns the one it replaces.
HttpTransport SetHttpTransport(HttpTransport transport);

inline constexpr uint32_t kInternetFlagSecure = 0x00800000;  // use https
inline constexpr uint32_t kHttpQueryStatusCode = 19;
inline constexpr uint32_t kHttpQueryRawHeadersCrLf = 22;

InternetHandle INTERNETOPENA(std::string_view agent, uint32_t access_type, std::string_view proxy,
                             std::string_view proxy_bypass, uint32_t flags);
InternetHandle INTERNETCONNECTA(InternetHandle session, std::string_view server, uint16_t port,
                                std::string_view user, std::string_view password,
                                uint32_t service, uint32_t flags, uintptr_t context);
InternetHandle HTTPOPENREQUESTA(InternetHandle connection, std::string_view verb,
                                std::string_view object, std::string_view version,
                                std::string_view referrer, std::string_view accept_types,
                                uint32_t flags, uintptr_t context);
bool HTTPSENDREQUESTA(InternetHandle request, std::string_view headers, uint32_t headers_length,
                      std::string_view optional_data, uint32_t optional_length);
// Status code or raw headers into `buffer`, at most `buffer_length` bytes;
// `buffer_length` gets the length written, or the length needed when the
// buffer is too small (then false).
bool HTTPQUERYINFOA(InternetHandle request, uint32_t info_level, std::string& buffer,
                    uint32_t& buffer_length, uint32_t index);
bool INTERNETQUERYDATAAVAILABLE(InternetHandle request, uint32_t& bytes_available, uint32_t flags,
                                uintptr_t context);
// Up to `bytes_to_read` bytes of the reply's body into `buffer`, their number
// into `bytes_read`; 0 bytes read with true means the end.
bool INTERNETREADFILE(InternetHandle request, std::string& buffer, uint32_t bytes_to_read,
                      uint32_t& bytes_read);
InternetHandle INTERNETOPENURLA(InternetHandle session, std::string_view url,
                                std::string_view headers, uint32_t headers_length, uint32_t flags,
                                uintptr_t context);
bool INTERNETCLOSEHANDLE(InternetHandle handle);
bool INTERNETCLOSEHANDLEA(InternetHandle handle);

}  // namespace juv
