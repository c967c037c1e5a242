// Local calendar dates as the page writes them: "YYYY-MM-DD" keys in the machine's time zone,
// and the English month names of the headings.

export const monthNames = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
] as const;

// A number of at least two digits ("07").
export function twoDigits(n: number): string {
  return String(n).padStart(2, '0');
}

// The local date of the moment as "YYYY-MM-DD".
export function localDateKey(date: Date): string {
  return `${String(date.getFullYear()).padStart(4, '0')}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}
