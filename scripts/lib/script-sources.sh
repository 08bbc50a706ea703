# Sourced by lint.sh and format.sh: the TypeScript and JavaScript files that
# Prettier keeps in shape (it skips what .gitignore and .prettierignore name).
PRETTIER_GLOB='**/*.{ts,tsx,mts,cts,js,mjs,cjs}'
