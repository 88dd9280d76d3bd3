/*
 * Stores the operations that timeline clips may call, finds them by type and name, and converts a
 * clip's argument text for them. Insert files an operation under its qualified type name and
 * indexes each new type by its short name as well. Find tries the qualified name first, then the
 * short one. Convert checks the text against the kind and limits recorded in the operation and
 * fills the HookArgument that invoke reads. Failures return as error texts for the caller, except
 * a double registration, which is logged.
 */
#include "platform/timeline/hook_table.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/log/log.h"

namespace engine {
namespace {

// The last part of a qualified name, ignoring "::" inside template arguments.
std::string_view ShortName(std::string_view name) {
  // Depth counts the open template brackets: in "a::B<c::D>" the first "::" moves the start to B,
  // the second stands at depth 1 and is passed over, so the result is "B<c::D>".
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<')
      ++depth;
    else if (c == '>')
      --depth;
    else if (c == ':' && depth == 0 && i + 1 < name.size() && name[i + 1] == ':')
      start = i + 2;
  }
  return name.substr(start);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A whole integer, with an optional sign.
bool ParseInteger(std::string_view s, long long& out, bool& overflow) {
  s = Trim(s);
  // std::from_chars reads a minus sign but no plus sign, so a plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // An integer too large for long long still counts as parsed, with overflow set, so that the
  // caller can report a range error rather than say the text is no integer.
  overflow = ec == std::errc::result_out_of_range;
  return end == s.data() + s.size() && (ec == std::errc() || overflow);
}

bool ParseNumber(std::string_view s, double& out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // std::from_chars also reads "inf" and "nan", which the finite test refuses; "1.5s" fails
  // because the end is not reached.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

std::string_view KindName(HookArgKind kind) {
  switch (kind) {
    case HookArgKind::None:
      return "no";
    case HookArgKind::Bool:
      return "a bool";
    case HookArgKind::Int:
      return "an integer";
    case HookArgKind::Float:
      return "a number";
    case HookArgKind::Text:
      return "a text";
    case HookArgKind::Enum:
      return "an enumeration";
  }
  return "an";
}

}  // namespace

// The output is reset before any check, so a failed conversion leaves zeros and no text rather
// than the values of an earlier binding.
bool HookOperation::Convert(const std::optional<std::string>& text, HookArgument& out,
                            std::string& error) const {
  // Cleared in place: a binding made again keeps its texts' storage.
  out.integer = 0;
  out.number = 0;
  out.text.clear();
  if (kind == HookArgKind::None) {
    if (!text) return true;
    error = fmt::format("{} takes no argument, but the clip passes \"{}\"", name, *text);
    return false;
  }
  if (!text) {
    error = fmt::format("{} needs {} argument", name, KindName(kind));
    return false;
  }
  const std::string& s = *text;
  switch (kind) {
    case HookArgKind::None:
      break;
    case HookArgKind::Bool: {
      const std::string_view t = Trim(s);
      if (EqualsIgnoringCase(t, "true") || EqualsIgnoringCase(t, "false")) {
        out.integer = EqualsIgnoringCase(t, "true") ? 1 : 0;
        return true;
      }
      error = fmt::format("\"{}\" is not a bool (true or false) for {}", s, name);
      return false;
    }
    case HookArgKind::Int: {
      long long v = 0;
      bool overflow = false;
      if (!ParseInteger(s, v, overflow)) {
        error = fmt::format("\"{}\" is not an integer for {}", s, name);
        return false;
      }
      // For an 8-bit unsigned parameter the range is 0 to 255: "256" is refused here, where the
      // cast in Get would turn it into 0.
      if (overflow || v < minInt || v > maxInt) {
        error = fmt::format("{} is out of range for {} ({} to {})", Trim(s), name, minInt, maxInt);
        return false;
      }
      out.integer = v;
      return true;
    }
    case HookArgKind::Float: {
      double v = 0;
      if (!ParseNumber(s, v)) {
        error = fmt::format("\"{}\" is not a number for {}", s, name);
        return false;
      }
      // 1e39 is a fine double but lies beyond the largest float, about 3.4e38, so a float
      // parameter refuses it before Get narrows the value.
      if (singlePrecision && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) {
        error = fmt::format("{} is out of range for {} (a float)", Trim(s), name);
        return false;
      }
      out.number = v;
      return true;
    }
    case HookArgKind::Text:
      out.text = s;
      return true;
    case HookArgKind::Enum: {
      const std::string_view t = Trim(s);
      // Names must match in case, unlike bools, and go before numbers. With the names A and B, "B"
      // and "1" both give 1, while "2" is refused.
      for (size_t i = 0; i < enumNames.size(); ++i) {
        if (enumNames[i] == t) {
          out.integer = static_cast<long long>(i);
          return true;
        }
      }
      long long v = 0;
      bool overflow = false;
      if (ParseInteger(t, v, overflow) && !overflow && v >= 0 &&
          v < static_cast<long long>(enumNames.size())) {
        out.integer = v;
        return true;
      }
      error = fmt::format("\"{}\" is not one of {} (or its number 0 to {}) for {}", s,
                          fmt::join(enumNames, ", "), enumNames.empty() ? 0 : enumNames.size() - 1, name);
      return false;
    }
  }
  return false;
}

void HookTable::Insert(std::unique_ptr<HookOperation> op) {
  auto [it, added] = types_.try_emplace(op->type);
  Type& type = it->second;
  if (added) {
    type.name = op->type;
    // Map nodes stay where they are as other types are added, so this pointer keeps its target.
    // Adding it only for a new type keeps the type from being listed twice and looking ambiguous.
    byShortName_[std::string(ShortName(type.name))].push_back(&type);
  }
  // Copied because the operation is moved from in the next statement, while the name serves as the
  // key and in the error message.
  const std::string name = op->name;
  if (!type.operations.try_emplace(name, std::move(op)).second) {
    Log::Error("timeline hook {}.{} is registered twice; the first registration stays", type.name, name);
    return;
  }
  ++version_;
}

HookTable::Lookup HookTable::Find(std::string_view type, std::string_view operation) const {
  const Type* found = nullptr;
  if (auto it = types_.find(type); it != types_.end()) {
    // A qualified match wins outright: with the types B and a::B registered, "B" means the first
    // and is not ambiguous.
    found = &it->second;
  } else if (auto s = byShortName_.find(type); s != byShortName_.end()) {
    if (s->second.size() > 1) {
      std::vector<std::string_view> names;
      for (const Type* t : s->second) names.push_back(t->name);
      return {nullptr, false,
              fmt::format("component type \"{}\" is ambiguous ({}): use the qualified name", type,
                          fmt::join(names, ", "))};
    }
    found = s->second.front();
  }
  if (!found) {
    return {
        nullptr, false,
        fmt::format("unknown component type \"{}\" (no timeline operations are registered for it)", type)};
  }
  if (auto op = found->operations.find(operation); op != found->operations.end())
    return {op->second.get(), true, {}};
  std::vector<std::string_view> names;
  for (auto& [name, op] : found->operations) names.push_back(name);
  return {nullptr, true,
          fmt::format("{} has no timeline operation \"{}\" (it has {})", found->name, operation,
                      fmt::join(names, ", "))};
}

}  // namespace engine
