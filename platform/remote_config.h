// The remote configuration client the game is written against: string values fetched from a
// server, made active on request, and what the last fetch came to. Every completion arrives in
// the frame loop (through the engine's mailbox), never inside the call that asked for it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nb {

// How a fetch task ended.
enum class TaskState { Completed, Faulted, Canceled };

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct ConfigInfo {
  LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
  FetchFailureReason last_fetch_failure_reason = FetchFailureReason::None;
  // When the last successful fetch ended, and until when the server asked us to wait, as UTC
  // text ("2026-12-23T19:55:00Z"); empty when never.
  std::string fetch_time;
  std::string throttled_end_time;
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  // Fetches the values, unless a copy younger than `cache_expiration_seconds` is at hand; zero
  // always asks the server. Several fetches may be in flight; each completes on its own.
  virtual void fetch(double cache_expiration_seconds, std::function<void(TaskState)> done) = 0;
  // Makes the last fetched values the active ones; `done` says whether anything changed.
  virtual void activate(std::function<void(bool)> done) = 0;
  // An active value; an absent key reads as the empty string.
  virtual std::string get_string(std::string_view key) const = 0;
  virtual std::vector<std::string> keys() const = 0;
  virtual ConfigInfo info() const = 0;
  // Seconds a fetched copy is reused when a fetch names no expiration of its own.
  virtual double default_cache_expiration() const = 0;
};

// A configuration document: a JSON object whose string members are the values (members of other
// types are left out). False, with `values` untouched, when the text is not a JSON object.
bool parse_config_document(std::string_view text,
                           std::map<std::string, std::string, std::less<>>& values);

}  // namespace nb
