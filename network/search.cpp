#include "search.h"

Search::Search() = default;

Search::~Search() = default;
