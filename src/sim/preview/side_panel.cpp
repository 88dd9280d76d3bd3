/*
 * Draws the panel anew on each call from the PanelView it is given, keeping no state of its own;
 * ImGui remembers which headers are open. DrawSidePanel() pins an ImGui window to the given
 * rectangle and fills it from top to bottom: session lines, optional help, app table, store and
 * trace. The tables go through BeginRows() and Row(), and a table that was begun must be ended by
 * the caller. It must run inside an ImGui frame, so between the window's BeginPanel() and
 * Present().
 */
#include "sim/preview/side_panel.h"

#include <fmt/format.h>
#include <imgui.h>

namespace sim {
namespace {

// Label and value in the two columns of the table open now.
void Row(const char* label, const std::string& value) {
  // A table must be open, since the row and column calls act on ImGui's current table.
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  // Text goes in through "%s", here and below, so that a percent sign in a key, hint or trace line
  // is shown and not read as a format.
  ImGui::TextDisabled("%s", label);
  ImGui::TableSetColumnIndex(1);
  // Wrapping follows the width of the stretched value column, so a long value grows the row
  // downwards and not out of the panel.
  ImGui::TextWrapped("%s", value.c_str());
}

// True means a table is open and the caller owes an EndTable(). On false, for instance when ImGui
// clips the table away, neither Row() nor EndTable() may be called.
bool BeginRows(const char* id, float labelWidth) {
  if (!ImGui::BeginTable(id, 2, ImGuiTableFlags_SizingFixedFit)) return false;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, labelWidth);
  // The label column keeps its fixed width in pixels and the value column takes what is left, so
  // values stay aligned whatever the labels say.
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  return true;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference can be
// kept. DrawSidePanel() shows the pairs in this order; the texts are only descriptions, and
// changing one here does not change what a key does.
const std::vector<std::pair<const char*, const char*>>& HelpLines() {
  static const std::vector<std::pair<const char*, const char*>> lines = {
      {"left mouse", "one finger: press, drag, release"},
      {"Ctrl + drag", "two-finger pinch around the press point (right/up spreads)"},
      {"Ctrl + wheel", "two-finger pinch around the pointer (up spreads)"},
      {"Shift + click", "put down a finger that stays; again to lift it"},
      {"W A S D", "walk the phone forward, left, back, right"},
      {"Q E", "phone down, up"},
      {"right drag, arrows", "look around"},
      {"Esc, Backspace", "back key"},
      {"P", "pause / resume the app"},
      {"T", "lose / regain tracking"},
      {"1 .. 9", "stop / track printed picture N"},
      {"F", "frame to PNG"},
      {"Space", "pause / run the simulation"},
      {". (period)", "one frame while paused"},
      {"F1", "this help"},
  };
  return lines;
}

void DrawSidePanel(const WindowRect& area, const PanelView& v) {
  // Position and size are set again on every call, so the panel follows the layout when the window
  // is resized. The flags below keep the user from moving it, and NoSavedSettings keeps ImGui from
  // storing its place.
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(area.x), static_cast<float>(area.y)));
  ImGui::SetNextWindowSize(ImVec2(static_cast<float>(area.width), static_cast<float>(area.height)));
  ImGui::Begin("panel", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
  ImGui::Text("frame %lld  %.2f s  %s", v.frame, v.seconds, v.simulationPaused ? "PAUSED (Space)" : "");
  ImGui::TextDisabled("%.1f fps, %.1f ms a frame   F1 help", v.fps, v.frameMs);
  if (!v.playing.empty()) ImGui::TextColored(ImVec4(0.5f, 0.8f, 1, 1), "playing %s", v.playing.c_str());
  if (!v.recording.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "recording %s", v.recording.c_str());
  ImGui::TextDisabled("sound: %s", v.audio.c_str());
  // The order of the test matters: with help off no table is begun, so there is none to end.
  if (v.help && BeginRows("help", 140)) {
    for (auto& [keys, what] : HelpLines()) Row(keys, what);
    ImGui::EndTable();
  }
  ImGui::Separator();
  // ImGui wants an End() for each Begin(), even on this early way out. The store and trace
  // sections are then left out for this call as well.
  if (!BeginRows("app", 80)) {
    ImGui::End();
    return;
  }
  Row("scene", v.app.scene);
  Row("state", v.app.state.value_or("-"));
  // The hint's id and its text in quotes: an id of tap with the text Press here is shown as tap
  // "Press here". Without a hint the row keeps its place with a dash, so the rows below do not
  // jump.
  Row("hint", v.app.hint ? fmt::format("{} \"{}\"", *v.app.hint, v.app.hintText) : "-");
  Row("timeline", v.app.timeline ? fmt::format("{}  {:.2f} s", *v.app.timeline, v.timelineTime.value_or(0)) : "-");
  std::string popups;
  // Joins the popups with line breaks, none before the first: two popups a and b share one row as
  // two lines.
  for (auto& p : v.app.popups) popups += (popups.empty() ? "" : "\n") + p;
  Row("popups", popups.empty() ? "-" : popups);
  // The two conditions are independent, so both can show: "paused (P), tracking lost (T)". The
  // letters name the keys that switch them back.
  Row("app", fmt::format("{}{}", v.appPaused ? "paused (P)" : "running", v.trackingLost ? ", tracking lost (T)" : ""));
  Row("phone", fmt::format("{:.2f} {:.2f} {:.2f} m, yaw {:.0f}, pitch {:.0f}", v.position.x, v.position.y, v.position.z,
                           v.yaw, v.pitch));
  ImGui::EndTable();
  if (ImGui::CollapsingHeader("store", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (v.store.empty()) ImGui::TextDisabled("(empty)");
    // BeginRows() is reached only when there are entries, and EndTable() only when it succeeded,
    // which keeps the pair matched.
    if (!v.store.empty() && BeginRows("store", 230)) {
      for (auto& [key, value] : v.store) Row(key.c_str(), value);
      ImGui::EndTable();
    }
  }
  if (ImGui::CollapsingHeader("trace", ImGuiTreeNodeFlags_DefaultOpen)) {
    for (auto& line : v.trace) ImGui::TextWrapped("%s", line.c_str());
  }
  // Closes the window begun at the top, whether or not the headers above were open.
  ImGui::End();
}

}  // namespace sim
