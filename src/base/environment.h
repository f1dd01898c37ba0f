#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace koravent {

// Reads one environment variable; injected so tests never depend on the real environment.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

inline EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace koravent
