#pragma once
// Precompiled header of the test programs that draw nothing: GoogleTest and
// the standard library parts nearly every suite includes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
