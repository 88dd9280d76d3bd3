/*
 * Holds one process-wide fault, empty until a caller assigns it.
 */
#include "sim/monkey/planted_fault.h"

namespace sim {

std::function<void(AppHost&)>& PlantedFault() {
  static std::function<void(AppHost&)> fault;
  return fault;
}

}  // namespace sim
