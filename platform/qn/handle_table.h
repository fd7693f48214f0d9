// 32-bit handles for the objects of one kind (windows, queues, anchor blocks,
// accelerator tables, pointers, enumerations).
//
// A handle is  kind (4 bits) | generation (12 bits) | slot index (16 bits).
// A slot's generation moves on each time its object goes, and freed slots are
// reused oldest first, so a stale handle keeps failing for a long time
// instead of naming a new object. Handles are never below 0x10000000, which
// keeps them clear of the small reserved values (HWND_DESKTOP, ...).
//
// Not thread-safe: the owner (the desktop) guards it with its lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace qn {

template <class T>
class HandleTable {
 public:
  // kind: 1 to 15, different for each table.
  explicit HandleTable(uint32_t kind) : kind_(kind) {}

  // 0 when the table is full.
  [[nodiscard]] uint32_t add(std::unique_ptr<T> object) {
    uint32_t index;
    if (freeSlots_.size() > kReuseAfter || (slots_.size() >= kMaxSlots && !freeSlots_.empty())) {
      index = freeSlots_.front();
      freeSlots_.pop_front();
    } else if (slots_.size() < kMaxSlots) {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return 0;
    }
    Slot &slot = slots_[index];
    slot.object = std::move(object);
    ++count_;
    return handleOf(index, slot.generation);
  }

  [[nodiscard]] T *get(uint32_t handle) const {
    const Slot *slot = slotOf(handle);
    return slot ? slot->object.get() : nullptr;
  }

  std::unique_ptr<T> remove(uint32_t handle) {
    Slot *slot = const_cast<Slot *>(slotOf(handle));
    if (!slot) return nullptr;
    std::unique_ptr<T> object = std::move(slot->object);
    slot->generation = (slot->generation + 1) & kGenerationMask;
    if (slot->generation == 0) slot->generation = 1;
    freeSlots_.push_back(static_cast<uint32_t>(slot - slots_.data()));
    --count_;
    return object;
  }

  [[nodiscard]] size_t size() const { return count_; }

  // Calls f(handle, T&) for each object; f must not add or remove.
  template <class F>
  void forEach(F &&f) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) f(handleOf(static_cast<uint32_t>(i), slots_[i].generation), *slots_[i].object);
    }
  }

  void clear() {
    slots_.clear();
    freeSlots_.clear();
    count_ = 0;
  }

 private:
  static constexpr uint32_t kMaxSlots = 0x10000;
  static constexpr uint32_t kGenerationMask = 0xFFF;
  static constexpr size_t kReuseAfter = 1024;  // free slots kept before reuse

  struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<T> object;
  };

  [[nodiscard]] uint32_t handleOf(uint32_t index, uint32_t generation) const {
    return (kind_ << 28) | (generation << 16) | index;
  }

  [[nodiscard]] const Slot *slotOf(uint32_t handle) const {
    if ((handle >> 28) != kind_) return nullptr;
    const uint32_t index = handle & 0xFFFF;
    if (index >= slots_.size()) return nullptr;
    const Slot &slot = slots_[index];
    if (!slot.object || slot.generation != ((handle >> 16) & kGenerationMask)) return nullptr;
    return &slot;
  }

  uint32_t kind_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> freeSlots_;
  size_t count_ = 0;
};

// The kinds of the tables.
enum HandleKind : uint32_t {
  kKindWindow = 1,
  kKindAnchorBlock = 2,
  kKindQueue = 3,
  kKindAccelTable = 4,
  kKindPointer = 5,
  kKindEnum = 6,
};

}  // namespace qn
