/*
 * Decides whether a received message may be shown, in two stages. The first is stateless: it
 * splits off the signature, verifies the remaining bytes with OpenSSL and returns them as the
 * payload. The second reads the send time and id from that payload and compares them with a record
 * guarded by a mutex. The record is loaded at construction and written back after each admission,
 * so callers must verify before they admit.
 */
#include "platform/net/push_signature.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/safe_file.h"

namespace nb::net {

namespace {

// Standard base64 with padding; nothing when the text is not that.
bool decode_base64(std::string_view text, std::vector<unsigned char>& out) {
  if (text.empty() || text.size() % 4 != 0 || text.size() > 4096) return false;
  // The decoder writes 3 bytes for every 4 characters, padding included, so the buffer starts at
  // full size and is trimmed afterwards. A 32-byte key is 44 characters: 33 bytes, less one for
  // its single "=". A 64-byte signature is 88 characters: 66 bytes, less two.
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
  // The first line break ends the signature, so the payload may hold more of them. A "\r\n" there
  // would leave 89 characters, not a multiple of 4, and the message would count as unsigned.
  const auto newline = message.find('\n');
  std::vector<unsigned char> signature;
  if (newline == std::string_view::npos || !decode_base64(message.substr(0, newline), signature) ||
      signature.size() != 64) {
    error = "not signed";
    return false;
  }
  const std::string_view body = message.substr(newline + 1);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 does its own hashing, hence the null digest and the one-shot verify call. Comparing
  // with 1 matters because OpenSSL can also report errors as negative values, which would convert
  // to true.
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

namespace {

double wall_clock() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Leaving out spaces and line breaks keeps an id a single token in the record file, where they act
// as separators.
bool valid_id(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
           c == '_';
  });
}

// A full record of 1000 lines, each with a 10-digit time, a space, a 64-character id and a line
// break, takes 76,000 bytes and fits. Raising kRecordSize or the id length means checking this
// again.
constexpr std::size_t kMaxRecordBytes = 128 * 1024;

}  // namespace

FreshMessages::FreshMessages(std::string record_file, Clock clock, std::size_t record_size)
    : m_file(std::move(record_file)),
      m_clock(clock ? std::move(clock) : wall_clock),
      m_record_size(record_size) {
  load();
}

bool FreshMessages::admit(std::string_view payload, std::string& why) {
  const auto doc = nlohmann::json::parse(payload, nullptr, false);
  if (!doc.is_object() || !doc.contains("sent") || !doc["sent"].is_number() ||
      !doc.contains("id") || !doc["id"].is_string() ||
      !valid_id(doc["id"].get_ref<const std::string&>())) {
    why = "it carries no send time and id";
    return false;
  }
  const double sent = doc["sent"].get<double>();
  const std::string& id = doc["id"].get_ref<const std::string&>();
  // Held from the duplicate check through the save, so two threads cannot both admit one id. The
  // clock is called under the lock and must not call admit() itself.
  std::lock_guard lock(m_mutex);
  const double now = m_clock();
  // The finite test is needed because a NaN makes both age comparisons false and would slip
  // through.
  if (!std::isfinite(sent) || now - sent > kMaxAge) {
    why = "sent more than a day ago (id " + id + ")";
    return false;
  }
  if (sent - now > kMaxAhead) {
    why = "sent from the future (id " + id + ")";
    return false;
  }
  if (std::any_of(m_seen.begin(), m_seen.end(), [&id](const auto& s) { return s.second == id; })) {
    why = "already shown (id " + id + ")";
    return false;
  }
  m_seen.emplace_back(sent, id);
  // What is too old to be admitted needs no record; the newest are kept when the record is full.
  std::erase_if(m_seen, [now](const auto& s) { return now - s.first > kMaxAge; });
  // Messages can arrive out of sending order, and trimming at the front relies on the oldest being
  // there. With room for 3, adding 200 to 100, 300, 400 drops 100.
  std::stable_sort(m_seen.begin(), m_seen.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  while (m_seen.size() > m_record_size) m_seen.pop_front();
  save();
  return true;
}

void FreshMessages::load() {
  if (m_file.empty()) return;
  const safe_file::ReadResult read = safe_file::read(m_file, kMaxRecordBytes);
  if (read.result == safe_file::Read::NotAFile || read.result == safe_file::Read::TooLarge) {
    std::string moved;
    // If the unusable file cannot be moved away, the empty name turns save() off and the record
    // lives in memory.
    if (!safe_file::move_aside(m_file, moved)) m_file.clear();
    return;
  }
  std::istringstream in(read.text);
  double sent = 0;
  std::string id;
  // A pair with an invalid id is skipped, but text that does not parse as a number ends the
  // reading. The entries are already oldest first, as save() wrote them.
  while (in >> sent >> id)
    if (std::isfinite(sent) && valid_id(id)) m_seen.emplace_back(sent, id);
  while (m_seen.size() > m_record_size) m_seen.pop_front();
}

void FreshMessages::save() {
  if (m_file.empty()) return;
  std::string text;
  char line[128];
  for (const auto& [sent, id] : m_seen) {
    std::snprintf(line, sizeof line, "%.0f %s\n", sent, id.c_str());
    text += line;
  }
  std::string error;
  safe_file::replace(m_file, text, kMaxRecordBytes, error);
}

}  // namespace nb::net
