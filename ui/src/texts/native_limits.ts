// How many templates deep an {error} is followed into (a template in the {error} of a template
// counts one more), and how many causes of one error are translated (./native_texts.ts). The
// native side nests a few of each; past these, a text too odd to be its own is left as it came,
// and a long text can never make the page wait. The command line keeps the same limits, from the
// copy that the build writes beside the catalogs (./native/native_text_files.ts).
export const DEEPEST_VALUE = 8;
export const MOST_CAUSES = 32;
