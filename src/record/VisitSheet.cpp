#include "VisitSheet.h"
