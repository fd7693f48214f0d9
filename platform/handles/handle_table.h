// The objects of one kind, named by 32-bit handles:
//
//   kind (5 bits) | generation (11 bits) | slot index (16 bits)
//
// The kind comes from the one registry (handle_kind.h), so a handle of one
// kind is never valid as another. A slot's generation moves on each time its
// object goes, and freed slots are reused oldest first, only once more than
// kReuseAfter of them wait: between two uses of one slot at least
// kReuseAfter + 1 objects of the kind went, so a stale handle stays invalid
// for at least (kReuseAfter + 1) * 2^11 (over two million) destructions of
// its kind. Handles are never below 0x08000000, clear of the small reserved
// values (HWND_DESKTOP, ...), and never 0.
//
// Ptr is how the table holds an object: std::unique_ptr<T> (the table owns
// it) or std::shared_ptr<T> (a caller may keep it past its removal). Not
// thread-safe: each owner guards its table with its own lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

#include "handles/handle_kind.h"

namespace handles {

template <class T, class Ptr = std::unique_ptr<T>>
class HandleTable {
 public:
  explicit HandleTable(Kind kind) : kind_(static_cast<uint32_t>(kind)) {}

  // The new object's handle; 0 when the table is full (kMaxSlots live).
  [[nodiscard]] uint32_t add(Ptr object) {
    uint32_t index;
    if (free_.size() > kReuseAfter || (slots_.size() >= kMaxSlots && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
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

  // The object of a live handle of this table; null for anything else.
  [[nodiscard]] T *get(uint32_t handle) const {
    const Slot *slot = slotOf(handle);
    return slot ? &*slot->object : nullptr;
  }
  // The same, as the table holds it (a copy of a shared_ptr).
  [[nodiscard]] Ptr share(uint32_t handle) const requires std::is_copy_constructible_v<Ptr> {
    const Slot *slot = slotOf(handle);
    return slot ? slot->object : Ptr{};
  }

  // Takes the object out; its handle is invalid from now on. Null when the
  // handle is not a live one of this table.
  Ptr remove(uint32_t handle) {
    Slot *slot = const_cast<Slot *>(slotOf(handle));
    if (!slot) return Ptr{};
    Ptr object = std::move(slot->object);
    slot->object = Ptr{};
    slot->generation = (slot->generation + 1) & kGenerationMask;
    free_.push_back(static_cast<uint32_t>(slot - slots_.data()));
    --count_;
    return object;
  }

  [[nodiscard]] size_t size() const { return count_; }

  // Calls f(handle, T &) for each object in slot order; f must not add or remove.
  template <class F>
  void forEach(F &&f) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) f(handleOf(static_cast<uint32_t>(i), slots_[i].generation), *slots_[i].object);
    }
  }

  // Empties the table. Generations are kept, so handles of the removed
  // objects stay invalid.
  void clear() {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) remove(handleOf(static_cast<uint32_t>(i), slots_[i].generation));
    }
  }

  static constexpr uint32_t kMaxSlots = 1u << 16;
  static constexpr size_t kReuseAfter = 1024;

 private:
  static constexpr uint32_t kGenerationBits = 32 - kKindBits - 16;
  static constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;

  struct Slot {
    uint32_t generation = 0;
    Ptr object;
  };

  [[nodiscard]] uint32_t handleOf(uint32_t index, uint32_t generation) const {
    return kind_ << (32 - kKindBits) | generation << 16 | index;
  }

  [[nodiscard]] const Slot *slotOf(uint32_t handle) const {
    if (kindBitsOf(handle) != kind_) return nullptr;
    const uint32_t index = handle & 0xFFFF;
    if (index >= slots_.size()) return nullptr;
    const Slot &slot = slots_[index];
    if (!slot.object || slot.generation != ((handle >> 16) & kGenerationMask)) return nullptr;
    return &slot;
  }

  uint32_t kind_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
  size_t count_ = 0;
};

}  // namespace handles
