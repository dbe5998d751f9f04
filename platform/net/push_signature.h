// Push messages carry their sender's Ed25519 signature, so that only the maker's messages reach
// a child's screen whoever else can publish on the broker: a message is the signature in base64,
// a line break, then the payload the signature covers.
#pragma once

#include <string>
#include <string_view>

namespace nb::net {

// True, with the payload, when the message is signed by the key (32 raw bytes, base64).
bool open_signed_message(std::string_view message, std::string_view public_key_base64,
                         std::string& payload, std::string& error);

// Whether a base64 text holds an Ed25519 public key.
bool valid_public_key(std::string_view public_key_base64);

}  // namespace nb::net
