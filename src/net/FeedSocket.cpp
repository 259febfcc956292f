#include "net/FeedSocket.h"
