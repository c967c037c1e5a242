// Money text of the cloud credit: the amount in the Dutch number format of the browser (euro
// sign, comma as decimal separator, two decimals). A currency code the formatter refuses falls
// back to a euro sign followed by the amount with two decimals and a point.
export function formatCredit(amount: number, currency = 'EUR'): string {
  try {
    return new Intl.NumberFormat('nl-NL', {
      style: 'currency',
      currency: currency || 'EUR',
      minimumFractionDigits: 2,
      maximumFractionDigits: 2,
    }).format(amount);
  } catch {
    return `€${amount.toFixed(2)}`;
  }
}
