// Handles of one kind (spaces, contexts, regions, bitmaps): 32-bit values
// with a tag for the kind, a slot index and the slot's generation, so a
// handle of a destroyed object, or of another kind, is detected.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "oryn/os_types.h"

namespace qn::gfx {

template <class T>
class HandleTable {
 public:
  explicit HandleTable(uint32_t tag) : tag_(tag & 0xF) {}

  // 0 when the table is full.
  ULONG add(std::unique_ptr<T> object) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back(Slot{});
    }
    Slot &s = slots_[index];
    s.object = std::move(object);
    return tag_ << 28 | (s.generation & 0xFFu) << 20 | (index + 1);
  }
  [[nodiscard]] T *get(ULONG handle) const {
    if ((handle >> 28) != tag_) return nullptr;
    uint32_t index = (handle & 0xFFFFFu);
    if (index == 0 || index > slots_.size()) return nullptr;
    const Slot &s = slots_[index - 1];
    if (!s.object || (s.generation & 0xFFu) != ((handle >> 20) & 0xFFu)) return nullptr;
    return s.object.get();
  }
  std::unique_ptr<T> remove(ULONG handle) {
    if (!get(handle)) return nullptr;
    uint32_t index = (handle & 0xFFFFFu) - 1;
    Slot &s = slots_[index];
    std::unique_ptr<T> out = std::move(s.object);
    ++s.generation;
    free_.push_back(index);
    return out;
  }
  template <class F>
  void forEach(F &&f) const {
    for (size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object)
        f(tag_ << 28 | (slots_[i].generation & 0xFFu) << 20 | static_cast<uint32_t>(i + 1),
          *slots_[i].object);
  }

 private:
  static constexpr size_t kMaxSlots = 0xFFFFF;
  struct Slot {
    std::unique_ptr<T> object;
    uint32_t generation = 1;
  };
  uint32_t tag_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace qn::gfx
