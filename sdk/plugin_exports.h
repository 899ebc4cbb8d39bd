#pragma once

// The functions every plug-in library exports by these undecorated names, and
// through which the host finds its classes.

#include "sdk/class_desc.h"

#include <cstdint>

using LibDescriptionFn = const char* (*)();
using LibNumberClassesFn = int (*)();
using LibClassDescFn = ClassDesc* (*)(int index);
using LibVersionFn = std::uint32_t (*)();

inline constexpr char LIB_DESCRIPTION_EXPORT[] = "LibDescription";
inline constexpr char LIB_NUMBER_CLASSES_EXPORT[] = "LibNumberClasses";
inline constexpr char LIB_CLASS_DESC_EXPORT[] = "LibClassDesc";
inline constexpr char LIB_VERSION_EXPORT[] = "LibVersion";
