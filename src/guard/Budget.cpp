#include "guard/Budget.h"
