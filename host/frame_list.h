#pragma once

#include <string>
#include <vector>

// Frame numbers of a shot, as compositing tools and farm managers write them:
// a single frame "7", a range "1-100", a range with a step "1-100x2" or
// "1-100:2", and comma-separated lists of these, "1,5,10-20". Frames run from
// 0 to MAX_FRAME_NUMBER; a frame named twice is rendered once, where it first
// appears.
constexpr int MAX_FRAME_NUMBER = 99999999;
constexpr std::size_t MAX_FRAME_COUNT = 1000000;

// The frames in the order given; HostError (EXIT_USAGE) for anything else.
std::vector<int> ParseFrameList(const std::string& spec);
