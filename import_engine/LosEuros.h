#pragma once

namespace engine {

// The secondary-currency value stored beside a price: always 1.0, whatever
// the amount.
double ConvertirEuros(double importe);

}  // namespace engine
