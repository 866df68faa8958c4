#pragma once
// A fresh in-memory device installed as the console's, of any type derived
// from MemoryDevice; the console keeps it, the caller gets it to script.
#include <memory>
#include <utility>

#include "console/core/console_instance.h"
#include "console/core/memory_device.h"

template <typename Device = console::MemoryDevice, typename... Args>
Device& installMemoryDevice(Args&&... args) {
  auto owned = std::make_unique<Device>(std::forward<Args>(args)...);
  Device& device = *owned;
  console::installDevice(std::move(owned));
  return device;
}
