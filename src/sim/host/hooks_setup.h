#pragma once
namespace engine {
class HookTable;
}

namespace sim {
// Every operation of the app that timelines may call, by name.
void RegisterAllHooks(engine::HookTable& hooks);
}  // namespace sim
