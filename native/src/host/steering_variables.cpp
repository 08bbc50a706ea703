#include "host/steering_variables.h"

#include <array>
#include <cctype>

namespace veltrano::env_file {
namespace {

constexpr std::string_view CODE = "which code is loaded";
constexpr std::string_view FOLDERS = "which folders data is kept in or read from";
constexpr std::string_view PROGRAMS = "which programs, displays or buses the application talks to";
constexpr std::string_view NETWORK = "which way requests go";
constexpr std::string_view TRUST = "which certificates are trusted or where TLS secrets are written";

enum class Match { Exact, Prefix };

struct Rule {
  std::string_view name;
  Match match;
  std::string_view steers;
};

// Families first (every variable of the family belongs to one library or
// one purpose), then single names. Each names the library that reads it.
constexpr std::array RULES = {
    // The dynamic loader and the libraries' module loaders.
    Rule{"LD_", Match::Prefix, CODE},      // glibc: LD_PRELOAD, LD_LIBRARY_PATH, LD_AUDIT
    Rule{"GST_", Match::Prefix, CODE},     // GStreamer: plugin paths, registry, scanner
    Rule{"WEBKIT_", Match::Prefix, CODE},  // WebKitGTK: injected bundle, inspector, helpers
    Rule{"JSC_", Match::Prefix, CODE},     // JavaScriptCore options
    Rule{"GIO_", Match::Prefix, CODE},     // GIO: modules, TLS and proxy back ends
    Rule{"GTK_", Match::Prefix, CODE},     // GTK: modules, input methods, data prefix
    Rule{"GTK3_MODULES", Match::Exact, CODE},
    Rule{"GDK_", Match::Prefix, CODE},        // GDK: pixbuf loaders, back end
    Rule{"VK_", Match::Prefix, CODE},         // Vulkan loader: drivers and layers
    Rule{"MESA_", Match::Prefix, CODE},       // Mesa: driver override, shader cache folder
    Rule{"LIBGL_", Match::Prefix, CODE},      // Mesa: driver folder, software rendering
    Rule{"GALLIUM_", Match::Prefix, CODE},    // Mesa: driver choice
    Rule{"EGL_", Match::Prefix, CODE},        // Mesa: EGL platform and driver
    Rule{"__EGL_", Match::Prefix, CODE},      // GLVND: EGL vendor libraries
    Rule{"__GLX_", Match::Prefix, CODE},      // GLVND: GLX vendor library
    Rule{"GBM_", Match::Prefix, CODE},        // Mesa GBM back ends
    Rule{"LIBVA_", Match::Prefix, CODE},      // VA-API drivers (the engine's video decoding)
    Rule{"VDPAU_", Match::Prefix, CODE},      // VDPAU drivers
    Rule{"OPENSSL_", Match::Prefix, CODE},    // OpenSSL: configuration, providers, engines
    Rule{"P11_KIT_", Match::Prefix, CODE},    // p11-kit (GnuTLS's trust and PKCS#11 modules)
    Rule{"GSETTINGS_", Match::Prefix, CODE},  // GIO: settings back end, schema folder
    Rule{"GCONV_PATH", Match::Exact, CODE},   // glibc: character set converters
    Rule{"PYTHONPATH", Match::Exact, CODE},   // interpreters a helper may start
    Rule{"PYTHONHOME", Match::Exact, CODE},
    Rule{"PYTHONSTARTUP", Match::Exact, CODE},
    Rule{"PERL5LIB", Match::Exact, CODE},
    Rule{"PERL5OPT", Match::Exact, CODE},
    Rule{"NODE_OPTIONS", Match::Exact, CODE},
    Rule{"BASH_ENV", Match::Exact, CODE},  // shells that a link handler runs in
    Rule{"ENV", Match::Exact, CODE},

    // Folders. GLib takes the user's folders from the XDG variables and HOME
    // (the session, the store and the cookies are kept there) and its
    // temporary folder from TMPDIR, TMP or TEMP.
    Rule{"XDG_", Match::Prefix, FOLDERS},  // also XDG_CURRENT_DESKTOP: which link opener
    Rule{"HOME", Match::Exact, FOLDERS},
    Rule{"TMPDIR", Match::Exact, FOLDERS},
    Rule{"TMP", Match::Exact, FOLDERS},
    Rule{"TEMP", Match::Exact, FOLDERS},
    Rule{"G_", Match::Prefix, FOLDERS},           // GLib: resource overlays, debug output
    Rule{"GVFS_", Match::Prefix, FOLDERS},        // GIO's virtual file systems
    Rule{"FONTCONFIG_", Match::Prefix, FOLDERS},  // fontconfig: configuration, font folders
    Rule{"FC_", Match::Prefix, FOLDERS},
    Rule{"ICU_DATA", Match::Exact, FOLDERS},  // ICU (the engine's text handling)
    Rule{"ICU_TIMEZONE_FILES_DIR", Match::Exact, FOLDERS},
    Rule{"TZDIR", Match::Exact, FOLDERS},  // glibc: time zone files, locales, messages
    Rule{"LOCPATH", Match::Exact, FOLDERS},
    Rule{"NLSPATH", Match::Exact, FOLDERS},
    Rule{"XKB_", Match::Prefix, FOLDERS},  // xkbcommon: keyboard layouts
    Rule{"XCOMPOSEFILE", Match::Exact, FOLDERS},
    Rule{"XCOMPOSECACHE", Match::Exact, FOLDERS},
    Rule{"XLOCALEDIR", Match::Exact, FOLDERS},
    Rule{"XCURSOR_", Match::Prefix, FOLDERS},

    // Programs, displays and buses.
    Rule{"PATH", Match::Exact, PROGRAMS},             // where the link opener and its helpers are found
    Rule{"BROWSER", Match::Exact, PROGRAMS},          // xdg-open's browser
    Rule{"DESKTOP_SESSION", Match::Exact, PROGRAMS},  // xdg-open's choice of opener
    Rule{"KDE_FULL_SESSION", Match::Exact, PROGRAMS},
    Rule{"GNOME_DESKTOP_SESSION_ID", Match::Exact, PROGRAMS},
    Rule{"DISPLAY", Match::Exact, PROGRAMS},  // which display shows the window and feeds it keys
    Rule{"WAYLAND_DISPLAY", Match::Exact, PROGRAMS},
    Rule{"WAYLAND_SOCKET", Match::Exact, PROGRAMS},
    Rule{"BROADWAY_DISPLAY", Match::Exact, PROGRAMS},
    Rule{"XAUTHORITY", Match::Exact, PROGRAMS},
    Rule{"DBUS_", Match::Prefix, PROGRAMS},    // the session bus: portals, link opening
    Rule{"AT_SPI_", Match::Prefix, PROGRAMS},  // the accessibility bus reads the window's text

    // The network path: libcurl, libsoup and GIO's proxy resolver read the
    // proxies (any "*_proxy", upper case too); glibc's resolver its files.
    Rule{"CURL_", Match::Prefix, NETWORK},  // CA bundle, TLS back end, configuration home
    Rule{"SOUP_", Match::Prefix, NETWORK},  // libsoup: protocol choice, debug output of headers
    Rule{"SOCKS_SERVER", Match::Exact, NETWORK},
    Rule{"HOSTALIASES", Match::Exact, NETWORK},
    Rule{"RES_OPTIONS", Match::Exact, NETWORK},
    Rule{"LOCALDOMAIN", Match::Exact, NETWORK},

    // Trust and TLS secrets: OpenSSL (libcurl) and GnuTLS (the engine).
    Rule{"SSL_CERT_", Match::Prefix, TRUST},
    Rule{"SSLKEYLOGFILE", Match::Exact, TRUST},
    Rule{"GNUTLS_", Match::Prefix, TRUST},
    Rule{"CTLOG_FILE", Match::Exact, TRUST},
    Rule{"RANDFILE", Match::Exact, TRUST},
};

constexpr std::string_view PROXY_SUFFIX = "_proxy";

bool ends_with_proxy(std::string_view key) {
  if (key.size() < PROXY_SUFFIX.size()) return false;
  std::string_view tail = key.substr(key.size() - PROXY_SUFFIX.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(tail[i])) != PROXY_SUFFIX[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> steered_by(std::string_view key) {
  if (ends_with_proxy(key)) return NETWORK;
  for (const Rule& rule : RULES) {
    bool matches = rule.match == Match::Exact ? key == rule.name : key.starts_with(rule.name);
    if (matches) return rule.steers;
  }
  return std::nullopt;
}

}  // namespace veltrano::env_file
