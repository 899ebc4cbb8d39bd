#pragma once

// Text of string-table entry `id` in one buffer shared by every load (each
// load overwrites the last), or null when the library is not attached or the
// entry is missing or empty.
const char* LoadResString(int id);
