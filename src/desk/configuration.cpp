/*
 * Keeps the run's settings in one function-local static, built on first use and replaced whole by
 * SetConfiguration.
 */
#include "desk/configuration.h"

#include <utility>

namespace desk {
namespace {

DeskSettings& Stored() {
  static DeskSettings settings = BuiltInSettings();
  return settings;
}

}  // namespace

void SetConfiguration(DeskSettings settings) { Stored() = std::move(settings); }

const DeskSettings& Configuration() { return Stored(); }

}  // namespace desk
