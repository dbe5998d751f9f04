#include "platform/net/push_signature.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

namespace nb::net {

namespace {

// Standard base64 with padding; nothing when the text is not that.
bool decode_base64(std::string_view text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return false;
  out.resize(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return false;
  std::size_t len = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text.back() == '=') --len;
  if (text.size() > 1 && text[text.size() - 2] == '=') --len;
  out.resize(len);
  return true;
}

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

Key load_key(std::string_view public_key_base64) {
  std::vector<unsigned char> raw;
  if (!decode_base64(public_key_base64, raw) || raw.size() != 32) return {nullptr, EVP_PKEY_free};
  return {EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()),
          EVP_PKEY_free};
}

}  // namespace

bool valid_public_key(std::string_view public_key_base64) {
  return load_key(public_key_base64) != nullptr;
}

bool open_signed_message(std::string_view message, std::string_view public_key_base64,
                         std::string& payload, std::string& error) {
  const Key key = load_key(public_key_base64);
  if (!key) {
    error = "no valid sender key";
    return false;
  }
  const auto newline = message.find('\n');
  std::vector<unsigned char> signature;
  if (newline == std::string_view::npos || !decode_base64(message.substr(0, newline), signature) ||
      signature.size() != 64) {
    error = "not signed";
    return false;
  }
  const std::string_view body = message.substr(newline + 1);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const bool ok =
      ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
      EVP_DigestVerify(ctx.get(), signature.data(), signature.size(),
                       reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1;
  if (!ok) {
    error = "the signature does not match the sender's key";
    return false;
  }
  payload = std::string(body);
  return true;
}

}  // namespace nb::net
