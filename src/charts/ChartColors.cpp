#include "charts/ChartColors.h"
