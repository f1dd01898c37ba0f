/*
 * Answers WebKit's requests for the app's own URI scheme out of an in-memory asset server instead
 * of the network. Registration hands WebKit one callback and a raw pointer to the assets; each
 * request then goes through an origin check, an asset lookup, and a response with body and
 * headers. A request outside the app origin, a missing asset and an exception end in the same
 * not-found error, so the page can't tell them apart.
 */
#include "shell/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "config/identity.h"
#include "shell/navigation_policy.h"

namespace koravent::shell {
namespace {

// The GError stays owned here, so it is freed once the request has been finished with it.
void finish_not_found(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void answer_request(WebKitURISchemeRequest* request, const config::AssetServer* assets) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The scheme handler sees URIs of any host under the scheme, so the origin is checked before the
  // path is looked at.
  if (uri == nullptr || !is_app_origin(uri)) {
    finish_not_found(request);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = assets->serve(path != nullptr ? path : "/");
  if (!served) {
    finish_not_found(request);
    return;
  }

  // The bytes move into a heap string that GBytes borrows without copying; the free function
  // deletes it when the last reference goes, which may be long after this function returns. Only
  // the bytes are moved out, so the media type and policy in served can still be read below.
  auto* body = new std::string(std::move(served->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_content_type(response, served->media_type.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");

  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->media_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (served->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                served->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership

  // The request and the stream hold references of their own, so the three unrefs below drop only
  // this function's share.
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
  // Called from WebKit: nothing may be thrown back into GLib.
  try {
    answer_request(request, static_cast<const config::AssetServer*>(data));
  } catch (...) {
    finish_not_found(request);
  }
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const config::AssetServer& assets) {
  const std::string scheme(config::kScheme);
  // WebKit keeps the bare address of assets and no destroy notify is given, so the caller must
  // keep the object alive as long as the context can ask for pages. The const_cast only fits the
  // gpointer parameter; answer casts it back to const.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<config::AssetServer*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace koravent::shell
