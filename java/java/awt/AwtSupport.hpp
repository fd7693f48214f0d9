// Small helpers shared by the C++ bodies of the java.awt classes: class
// names, method signatures that several classes call, and makers and
// readers of the little value objects (Dimension, Insets, Point, Rectangle).
#pragma once

#include <cstdint>

#include "kovai/vm.hpp"

namespace java::awt {

inline constexpr const char *kComponentClass = "java/awt/Component";
inline constexpr const char *kContainerClass = "java/awt/Container";
inline constexpr const char *kDimensionClass = "java/awt/Dimension";
inline constexpr const char *kInsetsClass = "java/awt/Insets";
inline constexpr const char *kPointClass = "java/awt/Point";
inline constexpr const char *kRectangleClass = "java/awt/Rectangle";

inline constexpr const char *kVoidSig = "()V";
inline constexpr const char *kGraphicsArgSig = "(Ljava/awt/Graphics;)V";
inline constexpr const char *kDimensionResultSig = "()Ljava/awt/Dimension;";
inline constexpr const char *kInsetsResultSig = "()Ljava/awt/Insets;";
inline constexpr const char *kReshapeSig = "(IIII)V";
inline constexpr const char *kLayoutSig = "(Ljava/awt/Container;)V";
inline constexpr const char *kLayoutSizeSig = "(Ljava/awt/Container;)Ljava/awt/Dimension;";
inline constexpr const char *kAddLayoutSig = "(Ljava/lang/String;Ljava/awt/Component;)V";
inline constexpr const char *kRemoveLayoutSig = "(Ljava/awt/Component;)V";

// New value objects; null when memory ran out (an exception is pending).
HObject *newDimension(int32_t width, int32_t height);
HObject *newInsets(int32_t top, int32_t left, int32_t bottom, int32_t right);
HObject *newPoint(int32_t x, int32_t y);
HObject *newRectangle(int32_t x, int32_t y, int32_t width, int32_t height);

struct Size {
  int32_t width = 0;
  int32_t height = 0;
};
// The width and height of a Dimension (0, 0 for null).
Size sizeOf(HObject *dimension);

struct Edges {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};
Edges edgesOf(HObject *insets);

// Calls that answer one of those objects, read into C++ values; zeros when
// the call left an exception pending.
Size preferredSizeOf(HObject *component);
Size minimumSizeOf(HObject *component);
Edges insetsOf(HObject *container);

struct Bounds {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
// The component's bounds from its fields.
Bounds boundsOf(HObject *component);
bool isVisible(HObject *component);

}  // namespace java::awt
