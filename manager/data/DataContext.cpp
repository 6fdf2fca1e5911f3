#include "DataContext.h"

namespace {
DataContext g_current;
}

const DataContext& DataContext::Current() { return g_current; }
void DataContext::SetCurrent(const DataContext& context) { g_current = context; }
